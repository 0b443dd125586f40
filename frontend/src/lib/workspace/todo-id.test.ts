import { describe, expect, it } from "vitest";
import { todoItemId } from "./todo-id";

describe("todoItemId", () => {
  it("is unique per file and line, also under a long common folder", () => {
    const ids = new Set([
      todoItemId("/Users/devel/project/src/a.ts", 1),
      todoItemId("/Users/devel/project/src/a.ts", 2),
      todoItemId("/Users/devel/project/src/b.ts", 1),
      todoItemId("/Users/devel/project/src/a.ts", 12),
      todoItemId("/Users/devel/project/src/a.ts:1", 2),
    ]);
    expect(ids.size).toBe(5);
  });

  it("is stable and encodes the UTF-8 text", () => {
    expect(todoItemId("/w/é.ts", 3)).toBe(todoItemId("/w/é.ts", 3));
    expect(todoItemId("/w/é.ts", 3)).toBe("L3cvw6kudHM6Mw==");
  });

  // ASCII paths take a shorter road than the others; both must give the same standard Base64.
  it.each([
    ["an ASCII path", "/home/t/demo/src/app.ts", 12, "L2hvbWUvdC9kZW1vL3NyYy9hcHAudHM6MTI="],
    ["the last ASCII character", "/w/\x7f.ts", 1, "L3cvfy50czox"],
    ["the first two-byte character", "/w/\u0080.ts", 1, "L3cvwoAudHM6MQ=="],
    ["a Latin-1 letter, not one byte", "/w/\u00ff.ts", 2, "L3cvw78udHM6Mg=="],
    ["three-byte characters", "/w/\u65e5\u672c.ts", 7, "L3cv5pel5pysLnRzOjc="],
    ["a character outside the first plane", "/w/\u{1f600}.ts", 9, "L3cv8J+YgC50czo5"],
  ])("encodes %s as its UTF-8 bytes", (_name, fileUri, line, id) => {
    expect(todoItemId(fileUri, line)).toBe(id);
  });
});
