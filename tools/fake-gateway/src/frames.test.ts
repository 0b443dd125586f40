import { describe, expect, it } from "vitest";
import { parseFrame, recordFrame } from "./frames.js";

describe("parseFrame", () => {
  it.each([
    ['{"type":"ping"}', { type: "ping" }],
    ['{"type":"chat","data":{"text":"hi"}}', { type: "chat", data: { text: "hi" } }],
    ['{"type":7}', null],
    ['{"data":{}}', null],
    ['[{"type":"ping"}]', null],
    ['"ping"', null],
    ["null", null],
    ["not json", null],
  ])("%s -> %j", (text, expected) => {
    expect(parseFrame(text)).toEqual(expected);
  });
});

describe("recordFrame", () => {
  it("keeps binary frames as base64 and never parses them", () => {
    const bytes = Buffer.from('{"type":"ping"}');
    expect(recordFrame(3, bytes, true)).toEqual({
      connection: 3,
      binary: true,
      data: bytes.toString("base64"),
      frame: null,
    });
  });

  it("joins a fragmented text frame before parsing it", () => {
    const parts = [Buffer.from('{"type":'), Buffer.from('"ping"}')];
    expect(recordFrame(1, parts, false).frame).toEqual({ type: "ping" });
  });
});
