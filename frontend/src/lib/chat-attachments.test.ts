import { describe, expect, it } from "vitest";
import {
  buildAttachmentPrompt,
  formatAttachmentSize,
  inferAttachmentMimeType,
  MAX_ATTACHMENT_BYTES,
  normalizeRenderableAttachments,
  toAttachmentPreview,
  toRenderableAttachment,
} from "./chat-attachments";

describe("chat attachments", () => {
  it.each([
    ["photo.JPG", undefined, "image/jpeg"],
    ["archive.tar.gz", undefined, "application/octet-stream"],
    ["Makefile", undefined, "application/octet-stream"],
    ["ts", undefined, "text/typescript"],
    ["notes.yml", undefined, "text/yaml"],
    ["page.htm", undefined, "text/html"],
    ["data.bin", "text/plain", "text/plain"],
    ["x.constructor", undefined, "application/octet-stream"],
  ])("%j is %j", (name, fallback, expected) => {
    expect(inferAttachmentMimeType(name, fallback)).toBe(expected);
  });

  it.each([
    [1_048_576, "1.0 MB"],
    [MAX_ATTACHMENT_BYTES, "10.0 MB"],
    [1536, "2 KB"],
    [1024, "1 KB"],
    [1023, "1023 B"],
    [0, "0 B"],
  ])("%d bytes are shown as %j", (bytes, text) => {
    expect(formatAttachmentSize(bytes)).toBe(text);
  });

  it.each([
    [[], ""],
    [[{ name: "a.ts" }], "Please review the attached file: a.ts"],
    [[{ name: "a.ts" }, { name: "b.md" }], "Please review the attached files: a.ts, b.md"],
  ])("prompt for %j", (attachments, prompt) => {
    expect(buildAttachmentPrompt(attachments)).toBe(prompt);
  });

  it("previews references first, then image content as a data URL", () => {
    const image = { id: "1", name: "a.png", type: "image/png", size: 3, content: "QUJD" };
    expect(toAttachmentPreview(image)).toBe("data:image/png;base64,QUJD");
    expect(toAttachmentPreview({ ...image, url: "https://x/u", contentUrl: "https://x/c" })).toBe(
      "https://x/c",
    );
    expect(toAttachmentPreview({ ...image, type: "text/plain" })).toBeUndefined();
    expect(toRenderableAttachment({ ...image, contentRef: "ref" })).toEqual({
      id: "1",
      name: "a.png",
      type: "image/png",
      size: 3,
      preview: "data:image/png;base64,QUJD",
      contentRef: "ref",
    });
  });

  it("keeps gateway entries with text id, name and type only", () => {
    expect(
      normalizeRenderableAttachments([
        { id: "1", name: "a.txt", type: "text/plain", size: Number.NaN, url: "https://x/a" },
        { id: "2", name: "b.txt" },
        null,
        "text",
        { id: "3", name: "c.txt", type: "text/plain", size: 12, preview: 7 },
      ]),
    ).toEqual([
      {
        id: "1",
        name: "a.txt",
        type: "text/plain",
        size: 0,
        url: "https://x/a",
        preview: "https://x/a",
      },
      { id: "3", name: "c.txt", type: "text/plain", size: 12 },
    ]);
    expect(normalizeRenderableAttachments({ id: "1" })).toEqual([]);
  });
});
