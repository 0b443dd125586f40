// A reply offering three files to apply, over the bridge the shell injected, with the workspace
// the address names (?workspace=/path) open: what the desktop program's apply check drives.
import { MarkdownRenderer } from "../../src/components/MarkdownRenderer/MarkdownRenderer";
import { useSessionStore } from "../../src/stores/session-store";
import { APPLY_REPLY } from "./markdown-replies";
import { mountPage } from "./signed-in";

const workspace = new URLSearchParams(window.location.search).get("workspace");
if (workspace !== null) useSessionStore.setState({ workspace: { path: workspace, name: "ws" } });
mountPage(
  <main style={{ maxWidth: 760, padding: 16 }}>
    <MarkdownRenderer>{APPLY_REPLY}</MarkdownRenderer>
  </main>,
);
window.__e2e = {};
