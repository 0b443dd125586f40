import { describe, expect, it } from "vitest";
import { toConversationRecord, toConversationRecords } from "./server-conversations";

const NOW = Date.UTC(2026, 11, 17, 8, 0, 0);
const T1 = "2026-12-01T10:00:00Z";
const T2 = "2026-12-01T10:05:00Z";
const T3 = "2026-12-02T09:00:00Z";

describe("toConversationRecord: which conversations are taken", () => {
  it.each<[string, unknown, string | null]>([
    ["desktop's own", { conversationId: "c1", ownerSurface: "desktop" }, "c1"],
    ["owner surface in another case", { conversationId: "c1", ownerSurface: "DeskTop" }, "c1"],
    ["no owner surface", { conversationId: "c1" }, "c1"],
    ["a null owner surface", { conversationId: "c1", ownerSurface: null }, "c1"],
    ["another surface", { conversationId: "c1", ownerSurface: "vscode" }, null],
    ["conversationId before id", { conversationId: "c1", id: "x" }, "c1"],
    ["id when conversationId is missing", { id: "x" }, "x"],
    ["neither id", { title: "lost" }, null],
    ["not an object", "c1", null],
  ])("%s", (_name, raw, id) => {
    expect(toConversationRecord(raw, NOW)?.id ?? null).toBe(id);
  });
});

describe("toConversationRecord: fields", () => {
  it("keeps user and assistant messages with their ids, times, model and origin", () => {
    const record = toConversationRecord(
      {
        conversationId: "c1",
        title: "Build",
        messages: [
          { messageId: "m1", id: "ignored", role: "user", content: "hi", timestamp: T1 },
          { role: "system", content: "hidden" },
          { id: "m3", role: "assistant", content: "hello", timestamp: T2, model: "gpt-4.1" },
          { role: "assistant", content: "no id, no time" },
        ],
      },
      NOW,
    );
    expect(record?.messages).toEqual([
      { id: "m1", role: "user", content: "hi", ts: Date.parse(T1), origin: "desktop" },
      {
        id: "m3",
        role: "assistant",
        content: "hello",
        ts: Date.parse(T2),
        origin: "desktop",
        model: "gpt-4.1",
      },
      { id: "c1:3", role: "assistant", content: "no id, no time", ts: NOW + 3, origin: "desktop" },
    ]);
    expect(record?.messageCount).toBe(3);
    expect(record).not.toHaveProperty("workspacePath");
  });

  it("keeps messages without time stamps in the gateway's order", () => {
    const record = toConversationRecord(
      { id: "c", messages: ["a", "b", "c"].map((content) => ({ role: "user", content })) },
      NOW,
    );
    expect(record?.messages.map((message) => message.ts)).toEqual([NOW, NOW + 1, NOW + 2]);
  });

  it.each<[string, Record<string, unknown>, number, number]>([
    ["given times", { createdAt: T1, updatedAt: T2 }, Date.parse(T1), Date.parse(T2)],
    [
      "lastMessageAt before updatedAt",
      { createdAt: T1, updatedAt: T2, lastMessageAt: T3 },
      Date.parse(T1),
      Date.parse(T3),
    ],
    [
      "an unreadable lastMessageAt falls back to the last message",
      {
        updatedAt: T2,
        lastMessageAt: "soon",
        messages: [{ role: "user", content: "x", timestamp: T1 }],
      },
      Date.parse(T1),
      Date.parse(T1),
    ],
    [
      "from the messages",
      {
        messages: [
          { role: "user", content: "x", timestamp: T1 },
          { role: "assistant", content: "y", timestamp: T3 },
        ],
      },
      Date.parse(T1),
      Date.parse(T3),
    ],
    ["nothing at all", {}, NOW, NOW],
    ["only createdAt", { createdAt: T2 }, Date.parse(T2), Date.parse(T2)],
  ])("createdAt and updatedAt from %s", (_name, fields, createdAt, updatedAt) => {
    expect(toConversationRecord({ id: "c", ...fields }, NOW)).toMatchObject({
      createdAt,
      updatedAt,
    });
  });

  const long = "x".repeat(100);
  it.each<[string, Record<string, unknown>, string]>([
    [
      "the gateway's title",
      { title: "Fix it", messages: [{ role: "user", content: "other" }] },
      "Fix it",
    ],
    [
      "the first user message, cut to 80",
      {
        title: "",
        messages: [
          { role: "assistant", content: "a" },
          { role: "user", content: long },
        ],
      },
      "x".repeat(80),
    ],
    ["a null title", { title: null, messages: [{ role: "user", content: "short" }] }, "short"],
    ["nothing to go by", { title: "  " }, "Desktop conversation"],
  ])("title: %s", (_name, fields, title) => {
    expect(toConversationRecord({ id: "c", ...fields }, NOW)?.title).toBe(title);
  });

  it("takes the given message count when it is a number", () => {
    expect(toConversationRecord({ id: "c", messageCount: 42 }, NOW)?.messageCount).toBe(42);
    expect(toConversationRecord({ id: "c", messageCount: "42" }, NOW)?.messageCount).toBe(0);
  });

  it("keeps the renderable attachments with their content", () => {
    const record = toConversationRecord(
      {
        id: "c",
        messages: [
          {
            role: "user",
            content: "see",
            attachments: [
              { id: "a1", name: "shot.png", type: "image/png", content: "AAAA" },
              { id: "a2", name: "notes.md", type: "text/markdown", size: 12, contentRef: "ref-2" },
              { name: "no-id.txt", type: "text/plain" },
            ],
          },
        ],
      },
      NOW,
    );
    expect(record?.messages[0]?.attachments).toEqual([
      {
        id: "a1",
        name: "shot.png",
        type: "image/png",
        size: 0,
        content: "AAAA",
        preview: "data:image/png;base64,AAAA",
      },
      {
        id: "a2",
        name: "notes.md",
        type: "text/markdown",
        size: 12,
        content: "",
        contentRef: "ref-2",
      },
    ]);
  });
});

describe("toConversationRecords", () => {
  it("converts a page's list in order, leaving out other surfaces", () => {
    const list = [{ id: "a" }, { id: "b", ownerSurface: "mobile" }, { conversationId: "c" }];
    expect(toConversationRecords(list, NOW).map((record) => record.id)).toEqual(["a", "c"]);
    expect(toConversationRecords(undefined, NOW)).toEqual([]);
  });
});
