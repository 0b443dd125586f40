import { describe, expect, it } from "vitest";
import { buildHtmlPreviewDocument, fileUrl } from "./html-preview";

const WORKSPACE = "/home/u/site";
const asset = (path: string) => `asset://${path}`;

/** The document's body part after the inserted base element. */
function rewritten(html: string, relPath = "pages/index.html", workspace = WORKSPACE): string {
  const document = buildHtmlPreviewDocument(html, workspace, relPath, asset);
  return document.replace(/^<head><base href="[^"]*"><\/head>\n/, "");
}

describe("buildHtmlPreviewDocument: references", () => {
  it.each<[string, string, string]>([
    ["a sibling image", '<img src="logo.png">', '<img src="asset:///home/u/site/pages/logo.png">'],
    [
      "a sub-folder image keeps its query",
      "<img src='img/a b.png?v=2'>",
      "<img src='asset:///home/u/site/pages/img/a b.png?v=2'>",
    ],
    [
      "one folder up stays inside",
      '<link href="../css/site.css#x">',
      '<link href="asset:///home/u/site/css/site.css#x">',
    ],
    [
      "two folders up from a sub-folder leaves",
      '<img src="../../x.png">',
      '<img src="../../x.png">',
    ],
    [
      "a leading slash is the workspace root",
      '<script src="/app.js"></script>',
      '<script src="asset:///home/u/site/app.js"></script>',
    ],
    [
      "dot segments and back slashes",
      '<video poster=".\\thumbs\\.\\t.jpg">',
      '<video poster="asset:///home/u/site/pages/thumbs/t.jpg">',
    ],
    [
      "any case of the attribute",
      '<IMG SRC="a.png">',
      '<IMG SRC="asset:///home/u/site/pages/a.png">',
    ],
    ["a fragment link", '<a href="#top">', '<a href="#top">'],
    ["a protocol-relative address", '<img src="//cdn.test/a.png">', '<img src="//cdn.test/a.png">'],
    ["an https address", '<a href="https://x.test/a">', '<a href="https://x.test/a">'],
    ["a mailto link", '<a href="mailto:a@b.test">', '<a href="mailto:a@b.test">'],
    [
      "a javascript: link",
      "<a href=\"javascript:alert('x')\">",
      "<a href=\"javascript:alert('x')\">",
    ],
    ["an empty value", '<a href="">', '<a href="">'],
    ["a data- attribute", '<img data-src="a.png">', '<img data-src="a.png">'],
    [
      "the rewritten value is escaped",
      '<a href="q.html?a=1&b=2">',
      '<a href="asset:///home/u/site/pages/q.html?a=1&amp;b=2">',
    ],
    [
      "srcset candidates keep their descriptors",
      '<img srcset="a.png 1x, https://x.test/b.png 2x,../../../c.png 3x">',
      '<img srcset="asset:///home/u/site/pages/a.png 1x, https://x.test/b.png 2x, ../../../c.png 3x">',
    ],
  ])("%s", (_name, html, expected) => {
    expect(rewritten(html)).toBe(expected);
  });

  it("leaves a reference above a root-level file's workspace untouched", () => {
    expect(rewritten('<img src="../../up.png">', "index.html")).toBe('<img src="../../up.png">');
  });

  it("keeps workspace folders whose names only start alike apart", () => {
    expect(rewritten('<img src="../../site2/a.png">')).toBe('<img src="../../site2/a.png">');
  });

  it("works with a workspace path that has a trailing slash or a drive letter", () => {
    expect(rewritten('<img src="a.png">', "index.html", "/home/u/site/")).toBe(
      '<img src="asset:///home/u/site/a.png">',
    );
    expect(rewritten('<img src="a.png">', "index.html", "C:\\Users\\u\\site")).toBe(
      '<img src="asset://C:/Users/u/site/a.png">',
    );
  });
});

describe("buildHtmlPreviewDocument: base element", () => {
  const base = '<base href="file:///home/u/site/pages%20two/">';
  it.each<[string, string, string]>([
    [
      "after the head tag",
      '<html><head lang="en"><title>t</title>',
      `<html><head lang="en">${base}<title>t</title>`,
    ],
    [
      "in a new head after the html tag",
      "<HTML class=x><body>",
      `<HTML class=x><head>${base}</head><body>`,
    ],
    ["in a new head before a fragment", "<p>hi</p>", `<head>${base}</head>\n<p>hi</p>`],
    [
      "not when the document has its own",
      '<head><BASE\thref="https://cdn.test/"></head>',
      '<head><BASE\thref="https://cdn.test/"></head>',
    ],
  ])("%s", (_name, html, expected) => {
    expect(buildHtmlPreviewDocument(html, WORKSPACE, "pages two/index.html", asset)).toBe(expected);
  });
});

describe("fileUrl", () => {
  it.each([
    ["/home/u/a b/#1.png", "file:///home/u/a%20b/%231.png"],
    ["C:/Users/u/x.png", "file:///C:/Users/u/x.png"],
  ])("%s -> %s", (path, expected) => {
    expect(fileUrl(path)).toBe(expected);
  });
});
