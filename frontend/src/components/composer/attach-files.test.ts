import { describe, expect, it } from "vitest";
import type { ChatAttachment } from "../../lib/chat-attachments";
import { addBrowserFiles, type BrowserFile } from "./attach-files";

const MB = 1024 * 1024;
const file = (name: string, size = 3, type = ""): BrowserFile => ({ name, size, type });
const attached = (name: string, size = 3, type = "text/plain"): ChatAttachment => ({
  id: name,
  name,
  type,
  size,
  content: "YWJj",
});
const nine = Array.from({ length: 9 }, (_, i) => attached(`a${i}.txt`));
const ten = [...nine, attached("a9.txt")];

/** Reads every file as "data:<type>;base64,QUJD", except the names given. */
const reader =
  (unreadable: string[] = []) =>
  (f: BrowserFile) =>
    unreadable.includes(f.name)
      ? Promise.reject(new Error("gone"))
      : Promise.resolve(`data:${f.type || "x/y"};base64,QUJD`);

describe("adding browser files", () => {
  it.each<[string, BrowserFile[], ChatAttachment[], string[], string | null, string[]?]>([
    ["a duplicate is skipped", [file("notes.txt")], [attached("notes.txt")], [], null],
    [
      "same name, other size is added",
      [file("notes.txt", 4)],
      [attached("notes.txt")],
      ["notes.txt"],
      null,
    ],
    [
      "9 attached + 3 takes the first",
      [file("x.txt"), file("y.txt"), file("z.txt")],
      nine,
      ["x.txt"],
      "You can attach up to 10 files.",
    ],
    ["10 attached changes nothing", [file("x.txt")], ten, [], "You can attach up to 10 files."],
    [
      "12 MB + 1 KB attaches the small one",
      [file("big.bin", 12 * MB), file("small.txt", 1024)],
      [],
      ["small.txt"],
      "big.bin exceeded the 10 MB limit.",
    ],
    [
      "the size text wins over the count text",
      [file("x.txt"), file("big.bin", 11 * MB)],
      nine,
      ["x.txt"],
      "big.bin exceeded the 10 MB limit.",
    ],
    [
      "an unreadable file attaches none of the batch",
      [file("a.txt"), file("b.txt")],
      [],
      [],
      "Could not read b.txt",
      ["b.txt"],
    ],
    ["exactly 10 MiB is accepted", [file("edge.bin", 10 * MB)], [], ["edge.bin"], null],
  ])("%s", async (_case, files, existing, names, error, unreadable = []) => {
    const outcome = await addBrowserFiles(files, existing, reader(unreadable));
    expect(outcome.added.map((a) => a.name)).toEqual(names);
    expect(outcome.error).toBe(error);
  });

  it.each([
    ["photo.JPG", "", "image/jpeg", true],
    ["Makefile", "", "application/octet-stream", false],
    ["yaml", "", "text/yaml", false],
    ["shot.png", "image/png", "image/png", true],
  ])("%j (browser type %j) becomes %j", async (name, type, expected, preview) => {
    const { added } = await addBrowserFiles([file(name, 3, type)], [], () =>
      Promise.resolve(`data:${expected};base64,QUJD`),
    );
    expect(added[0]).toMatchObject({ name, type: expected, size: 3, content: "QUJD" });
    expect(added[0]?.preview).toBe(preview ? `data:${expected};base64,QUJD` : undefined);
  });

  it("keys a duplicate by the inferred type when the browser gives none", async () => {
    const { added } = await addBrowserFiles(
      [file("photo.jpg")],
      [attached("photo.jpg", 3, "image/jpeg")],
      reader(),
    );
    expect(added).toEqual([]);
  });
});
