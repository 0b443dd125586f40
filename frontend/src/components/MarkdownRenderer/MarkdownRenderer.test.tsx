import { act, render, screen, waitFor } from "@testing-library/react";
import Markdown from "react-markdown";
import remarkGfm from "remark-gfm";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSessionStore } from "../../stores/session-store";
import { MarkdownRenderer } from "./MarkdownRenderer";
import { linkUrlOnly, MARKDOWN_ELEMENTS } from "./markdown-elements";

// Counts how often each code text is tokenized: a block drawn again would tokenize again.
const tokenized = vi.fn((code: string) => code.split("\n").map((line) => [{ content: line }]));
vi.mock("../CodeBlock/code-tokenizer", async (original) => ({
  ...(await original<typeof import("../CodeBlock/code-tokenizer")>()),
  loadCodeTokenizer: () => Promise.resolve({ tokens: tokenized }),
}));

beforeEach(() => {
  useSessionStore.setState({ workspace: { path: "/home/dev/site", name: "site" } });
});
afterEach(() => {
  useSessionStore.setState({ workspace: null });
  tokenized.mockClear();
  vi.unstubAllGlobals();
});

describe("MarkdownRenderer", () => {
  it("shows raw HTML as text", () => {
    const { container } = render(
      <MarkdownRenderer>
        {'Hi <b onclick="x()">there</b>\n\n<script>alert(1)</script>'}
      </MarkdownRenderer>,
    );
    expect(container.querySelector("b, script")).toBeNull();
    expect(container.textContent).toContain('<b onclick="x()">there</b>');
    expect(container.textContent).toContain("<script>alert(1)</script>");
  });

  it.each([
    ["https://example.com/a", "https://example.com/a"],
    ["http://example.com/", "http://example.com/"],
    ["mailto:dev@example.com", "mailto:dev@example.com"],
    ["javascript:alert(1)", null],
    ["data:text/html,x", null],
    ["file:///etc/passwd", null],
    ["quorvantel://auth", null],
    ["relative/page.html", null],
    ["#top", null],
  ])("links to %s only when allowed", (url, href) => {
    const { container } = render(
      <MarkdownRenderer>{`see [the page](${url}) now`}</MarkdownRenderer>,
    );
    const link = container.querySelector("a");
    expect(link?.getAttribute("href") ?? null).toBe(href);
    if (link !== null) expect([link.target, link.rel]).toEqual(["_blank", "noreferrer"]);
    expect(container.textContent).toBe("see the page now");
  });

  it("shows an image's alt text and never loads it", () => {
    const { container } = render(
      <MarkdownRenderer>{"![a diagram](https://example.com/d.png)"}</MarkdownRenderer>,
    );
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toBe("a diagram");
  });

  it("draws a named fence as a code block and a fence without language as inline code", () => {
    const { container } = render(
      <MarkdownRenderer>
        {"```ts:src/a.ts {2}\nconst a = 1;\nconst b = 2;\n```\n\n```\nplain\n```\n\nuse `x`"}
      </MarkdownRenderer>,
    );
    const blocks = container.querySelectorAll(".qv-code");
    expect(blocks).toHaveLength(1);
    expect(blocks[0]?.querySelector(".qv-code__file")?.textContent).toBe(" · src/a.ts");
    expect(blocks[0]?.querySelector(".qv-code__line--marked")?.textContent).toBe("const b = 2;\n");
    expect([...container.querySelectorAll(".qv-md__code")].map((chip) => chip.textContent)).toEqual(
      ["plain", "x"],
    );
  });

  it("offers apply only once the block's own closing fence has arrived", () => {
    const reply = "Here:\n\n```ts:src/a.ts\nexport const a = 1;\n";
    const { container, rerender } = render(<MarkdownRenderer>{reply}</MarkdownRenderer>);
    expect(container.querySelector(".qv-code__line")?.textContent).toBe("export const a = 1;\n");
    expect(screen.queryByRole("button", { name: "Apply" })).toBeNull();
    rerender(<MarkdownRenderer>{`${reply}\`\`\``}</MarkdownRenderer>);
    expect(screen.getByRole("button", { name: "Apply" })).toBeTruthy();
  });

  it("draws a streamed reply as the whole reply and redraws only its last block", async () => {
    const reply = [
      "# Plan\n\n",
      "```py\nprint(1)\n```\n\n",
      "- one\n\n- two\n\n  more of two\n\n",
      "| a | b |\n|---|---|\n| 1 | 2 |\n\n",
      "Done **now**.\n",
    ].join("");
    const { container, rerender } = render(<MarkdownRenderer>{"```ts\nx\n```"}</MarkdownRenderer>);
    await waitFor(() => expect(container.querySelector("[data-highlighted=true]")).not.toBeNull());
    for (let end = 1; end <= reply.length; end += 3) {
      rerender(<MarkdownRenderer>{reply.slice(0, end)}</MarkdownRenderer>);
    }
    rerender(<MarkdownRenderer>{reply}</MarkdownRenderer>);
    // The finished code block was tokenized once; later chunks left it alone.
    expect(tokenized.mock.calls.filter(([code]) => code === "print(1)")).toHaveLength(1);
    const whole = render(
      <Markdown
        remarkPlugins={[remarkGfm]}
        components={MARKDOWN_ELEMENTS}
        urlTransform={linkUrlOnly}
      >
        {reply}
      </Markdown>,
    );
    // Line breaks between top-level blocks are the only difference a cut may make.
    const html = (element: Element | null) => element?.innerHTML.replace(/>\n+</g, "><");
    expect(html(container.firstElementChild)).toBe(html(whole.container));
  });

  it("parses the far part of a huge reply only once it comes near the visible part", () => {
    const observed: { element: Element; callback: IntersectionObserverCallback }[] = [];
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        constructor(private readonly callback: IntersectionObserverCallback) {}
        observe(element: Element) {
          observed.push({ element, callback: this.callback });
        }
        unobserve = () => undefined;
      },
    );
    const paragraph = `${"word ".repeat(199)}**end**\n\n`;
    const reply = paragraph.repeat(40) + "Last *one*";
    const { container } = render(<MarkdownRenderer>{reply}</MarkdownRenderer>);
    const pending = container.querySelectorAll(".qv-md__pending");
    // 16 paragraphs of 1,000 characters are drawn at once; the last block, always.
    expect(container.querySelectorAll("strong")).toHaveLength(16);
    expect(pending).toHaveLength(24);
    expect(container.querySelector("em")?.textContent).toBe("one");
    const first = observed.find((entry) => entry.element === pending[0]);
    act(() =>
      first?.callback(
        [{ isIntersecting: true, target: pending[0] } as IntersectionObserverEntry],
        {} as IntersectionObserver,
      ),
    );
    expect(container.querySelectorAll("strong")).toHaveLength(17);
  });
});
