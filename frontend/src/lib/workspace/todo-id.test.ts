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
});
