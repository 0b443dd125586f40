import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { AppLoading } from "./AppLoading";

describe("AppLoading", () => {
  it("announces start-up as a busy status with a waiting dot", () => {
    render(<AppLoading />);

    const status = screen.getByRole("status");
    expect(status.textContent).toBe("Starting…");
    expect(status.querySelector(".qv-status-dot--wait")).not.toBeNull();
    expect(screen.getByRole("main").getAttribute("aria-busy")).toBe("true");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Quorvantel");
  });
});
