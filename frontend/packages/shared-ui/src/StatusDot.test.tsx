import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { StatusDot, type StatusTone } from "./StatusDot";

describe("StatusDot", () => {
  it.each<StatusTone>(["ready", "wait", "idle", "error"])(
    "draws the %s tone with its own class and stays out of the accessibility tree",
    (tone) => {
      const { container } = render(<StatusDot tone={tone} />);
      const dot = container.firstElementChild;
      expect(dot?.className).toBe(`qv-status-dot qv-status-dot--${tone}`);
      expect(dot?.getAttribute("aria-hidden")).toBe("true");
    },
  );
});
