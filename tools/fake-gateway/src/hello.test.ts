import { describe, expect, it } from "vitest";
import { helloProblem, readHello } from "./hello.js";
import { validHello } from "./test-support/hello.js";

describe("hello validation", () => {
  it("accepts a complete hello, with or without the optional members", () => {
    expect(helloProblem(validHello)).toBeNull();
    const resuming = { ...validHello, sessionToken: "", lastSeq: 0, resuming: true, shell: "zsh" };
    expect(helloProblem(resuming)).toBeNull();
    expect(readHello(resuming)).toEqual({
      token: "access-1",
      sessionToken: "",
      lastSeq: 0,
      resuming: true,
    });
  });

  it.each([
    ["a list", [], "not a JSON object"],
    ["another type", { ...validHello, type: "ping" }, '"type" must be "hello"'],
    ["another role", { ...validHello, role: "browser" }, '"role" must be "desktop_app"'],
    ["an empty token", { ...validHello, token: "" }, '"token" must be a text'],
    ["no device id", { ...validHello, deviceId: undefined }, '"deviceId" must be a text'],
    ["a numeric shell", { ...validHello, shell: 1 }, '"shell" must be a text'],
    ["a negative lastSeq", { ...validHello, lastSeq: -1 }, '"lastSeq" must be a whole number'],
    ["a text resuming", { ...validHello, resuming: "yes" }, '"resuming" must be a boolean'],
    ["mixed capabilities", { ...validHello, capabilities: [1] }, '"capabilities" must be'],
    ["no metadata", { ...validHello, metadata: undefined }, '"metadata.runtimeCapabilities"'],
  ])("refuses %s", (_name, frame, problem) => {
    expect(helloProblem(frame)).toContain(problem);
  });
});
