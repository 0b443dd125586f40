import { describe, expect, it } from "vitest";
import { allowedLinkUrl } from "./link-url";

describe("allowedLinkUrl", () => {
  it.each([
    ["https://example.com/a?b=1#c", "https://example.com/a?b=1#c"],
    ["http://example.com", "http://example.com/"],
    ["HTTPS://Example.com/", "https://example.com/"],
    ["mailto:dev@example.com", "mailto:dev@example.com"],
    ["  https://example.com/x  ", "https://example.com/x"],
    ["javascript:alert(1)", undefined],
    ["JavaScript:alert(1)", undefined],
    ["java\tscript:alert(1)", undefined],
    ["data:text/html,<b>x</b>", undefined],
    ["file:///etc/passwd", undefined],
    ["quorvantel://auth?code=1", undefined],
    ["vbscript:x", undefined],
    ["/relative/path", undefined],
    ["relative.html", undefined],
    ["#anchor", undefined],
    ["//example.com/protocol-relative", undefined],
    ["", undefined],
  ])("%j -> %j", (url, expected) => {
    expect(allowedLinkUrl(url)).toBe(expected);
  });
});
