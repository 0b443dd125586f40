import { describe, expect, it } from "vitest";
import type { ChatAttachment } from "../chat-attachments";
import { processDroppedPaths, type DroppedFilePayload } from "./dropped-files";

function fakeReader(files: Record<string, DroppedFilePayload | string>) {
  const read: string[] = [];
  const reader = (path: string): Promise<DroppedFilePayload> => {
    read.push(path);
    const file = files[path];
    // The core rejects with its text, as a string.
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    if (typeof file === "string") return Promise.reject(file);
    if (file === undefined) return Promise.reject(new Error(`unknown ${path}`));
    return Promise.resolve(file);
  };
  return { read, reader };
}

const payload = (name: string, size = 3, content = "YWJj"): DroppedFilePayload => ({
  path: `/drop/${name}`,
  name,
  size,
  content,
});

const attachment = (name: string): ChatAttachment => ({
  id: name,
  name,
  type: "text/plain",
  size: 3,
  content: "YWJj",
});

describe("processDroppedPaths", () => {
  it("attaches ten of twelve files and says why the rest were left", async () => {
    const names = Array.from({ length: 12 }, (_, i) => `f${i}.txt`);
    const { read, reader } = fakeReader(
      Object.fromEntries(names.map((name) => [`/drop/${name}`, payload(name)])),
    );
    const outcome = await processDroppedPaths(
      names.map((name) => `/drop/${name}`),
      [],
      reader,
    );
    expect(outcome.added.map((a) => a.name)).toEqual(names.slice(0, 10));
    expect(outcome.error).toBe("You can attach up to 10 files.");
    expect(read).toHaveLength(10);
  });

  it("attaches a file once, with its type and an image preview", async () => {
    const { reader } = fakeReader({
      "/drop/a.png": payload("a.png", 4, "iVBO"),
      "/drop/again/a.png": payload("a.png", 4, "iVBO"),
      "/drop/notes.txt": payload("notes.txt"),
    });
    const outcome = await processDroppedPaths(
      ["/drop/a.png", "/drop/again/a.png", "/drop/notes.txt"],
      [attachment("notes.txt")],
      reader,
    );
    expect(outcome.error).toBeNull();
    expect(outcome.added).toHaveLength(1);
    expect(outcome.added[0]).toMatchObject({
      name: "a.png",
      type: "image/png",
      size: 4,
      content: "iVBO",
      preview: "data:image/png;base64,iVBO",
    });
    expect(outcome.added[0]?.id).toMatch(/^[0-9a-f-]{36}$/);
  });

  it("shows the first failure and goes on with the next path", async () => {
    const { reader } = fakeReader({
      "/drop/folder": "Dropped item is not a file.",
      "/drop/big.bin": "Dropped file exceeds the 10 MB limit.",
      "/drop/ok.md": payload("ok.md"),
    });
    const outcome = await processDroppedPaths(
      ["/drop/folder", "/drop/big.bin", "/drop/ok.md"],
      [],
      reader,
    );
    expect(outcome.error).toBe("Dropped item is not a file.");
    expect(outcome.added.map((a) => [a.name, a.type])).toEqual([["ok.md", "text/markdown"]]);
    expect("preview" in (outcome.added[0] ?? {})).toBe(false);
  });

  it("reads nothing when the message is full", async () => {
    const { read, reader } = fakeReader({});
    const full = Array.from({ length: 10 }, (_, i) => attachment(`a${i}`));
    expect(await processDroppedPaths(["/drop/x"], full, reader)).toEqual({
      added: [],
      error: "You can attach up to 10 files.",
    });
    expect(read).toEqual([]);
  });
});
