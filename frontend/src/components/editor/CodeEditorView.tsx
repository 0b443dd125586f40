// The editor view: the workspace store's open files in tabs, saved with the button, the save
// key or Ctrl/⌘+S anywhere in the window, and HTML files also shown rendered.
import { useEffect, useState } from "react";
import {
  formatFileSize,
  isHtmlFileName,
  languageBadge,
  lineCount,
} from "../../lib/editor/file-facts";
import { useSessionStore } from "../../stores/session-store";
import { useUIStore } from "../../stores/ui-store";
import { useWorkspaceStore, type OpenFileState } from "../../stores/workspace-store";
import { CenteredLine } from "../ViewPlace";
import { Icon } from "../icons";
import { LabelledButton } from "../LabelledButton";
import { CodeTextEditor } from "./CodeTextEditor";
import { HtmlPreview } from "./HtmlPreview";
import "./CodeEditorView.css";

type HtmlView = "source" | "preview";

const HTML_VIEWS: { mode: HtmlView; label: string; tooltip: string }[] = [
  { mode: "source", label: "Code", tooltip: "Show HTML source" },
  { mode: "preview", label: "Preview", tooltip: "Render HTML preview" },
];

const isDirty = (tab: OpenFileState) => tab.content !== tab.savedContent;

/** Ctrl or ⌘ with "s" in any case. */
function isSaveKey(event: KeyboardEvent): boolean {
  return (event.metaKey || event.ctrlKey) && event.key.toLowerCase() === "s";
}

function useEditorWorkspacePath(): string | null {
  const storePath = useWorkspaceStore((state) => state.workspacePath);
  const sessionPath = useSessionStore((state) => state.workspace?.path ?? null);
  return storePath ?? sessionPath;
}

export function CodeEditorView() {
  const tabs = useWorkspaceStore((state) => state.editorTabs);
  const activePath = useWorkspaceStore((state) => state.activeFilePath);
  const openFile = useWorkspaceStore((state) => state.openFile);
  const fileLoading = useWorkspaceStore((state) => state.fileLoading);
  const fileError = useWorkspaceStore((state) => state.fileError);
  const saving = useWorkspaceStore((state) => state.saving);
  const saveError = useWorkspaceStore((state) => state.saveError);
  const workspacePath = useEditorWorkspacePath();
  const [mode, setMode] = useState<HtmlView>("source");
  const [modeFor, setModeFor] = useState(activePath);
  const htmlFile = openFile !== null && isHtmlFileName(openFile.entry.name);
  // Another tab, or a file that is not HTML, shows its source.
  if (modeFor !== activePath || (!htmlFile && mode !== "source")) {
    setModeFor(activePath);
    setMode("source");
  }

  const save = () => {
    if (workspacePath === null || activePath === null) return;
    void useWorkspaceStore.getState().saveOpenFile(workspacePath, activePath);
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // With the focus in the code editor its own save key has saved already.
      if (!isSaveKey(event) || event.defaultPrevented) return;
      event.preventDefault();
      save();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

  if (openFile === null) {
    let note = fileLoading ? "Opening file..." : "Select a file from the workspace tree.";
    if (fileError !== null) note = `Could not open file: ${fileError}`;
    return (
      <section className="qv-editor" data-view="editor" aria-label="Editor">
        <CenteredLine text={note} />
      </section>
    );
  }

  const dirty = isDirty(openFile);
  const { entry } = openFile;
  const closeEditor = () => {
    if (tabs.some(isDirty) && !window.confirm("Close editor and discard unsaved changes?")) return;
    useWorkspaceStore.getState().closeFile();
    useUIStore.getState().setMainView("chat");
  };
  const closeTab = (tab: OpenFileState) => {
    if (isDirty(tab) && !window.confirm(`Close ${tab.entry.name} without saving?`)) return;
    if (tabs.length === 1) useUIStore.getState().setMainView("chat");
    useWorkspaceStore.getState().closeEditorTab(tab.entry.path);
  };

  return (
    <section className="qv-editor" data-view="editor" aria-label="Editor">
      <header className="qv-editor__header">
        <div className="qv-editor__title">
          <span className="qv-editor__name">
            {entry.name}
            {dirty ? " *" : ""}
          </span>
          <span className="qv-editor__path">{entry.relPath}</span>
        </div>
        <span className="qv-editor__badge">{languageBadge(entry.name)}</span>
        {htmlFile && (
          <span className="qv-editor__switch" role="group" aria-label="HTML view">
            {HTML_VIEWS.map(({ mode: shown, label, tooltip }) => (
              <button
                key={shown}
                type="button"
                title={tooltip}
                aria-pressed={mode === shown}
                onClick={() => setMode(shown)}
              >
                {label}
              </button>
            ))}
          </span>
        )}
        {fileLoading && <span className="qv-editor__state">Loading</span>}
        {saving && <span className="qv-editor__state">Saving</span>}
        <span className="qv-editor__spacer" />
        <button
          type="button"
          className="qv-button qv-button--primary"
          title="Save file"
          disabled={!dirty || saving || workspacePath === null}
          onClick={save}
        >
          Save
        </button>
        <LabelledButton
          label="Close editor"
          className="qv-icon-button qv-icon-button--28"
          onClick={closeEditor}
        >
          <Icon name="close" />
        </LabelledButton>
      </header>
      <div className="qv-editor__tabs" role="tablist" aria-label="Open files">
        {tabs.map((tab) => (
          <div
            key={tab.entry.path}
            className={`qv-editor__tab${tab.entry.path === activePath ? " qv-editor__tab--active" : ""}`}
          >
            <button
              type="button"
              role="tab"
              aria-selected={tab.entry.path === activePath}
              title={tab.entry.relPath}
              onClick={() => useWorkspaceStore.getState().selectEditorTab(tab.entry.path)}
            >
              {tab.entry.name}
              {isDirty(tab) ? " *" : ""}
            </button>
            <LabelledButton
              label={`Close ${tab.entry.name}`}
              className="qv-editor__tab-close"
              onClick={() => closeTab(tab)}
            >
              <Icon name="close" />
            </LabelledButton>
          </div>
        ))}
      </div>
      {(fileError ?? saveError) !== null && (
        <p className="qv-editor__error" role="alert">
          {fileError ?? saveError}
        </p>
      )}
      <div className="qv-editor__body">
        {htmlFile && mode === "preview" && workspacePath !== null ? (
          <HtmlPreview
            content={openFile.content}
            workspacePath={workspacePath}
            relPath={entry.relPath}
            name={entry.name}
          />
        ) : (
          <CodeTextEditor
            path={entry.relPath}
            content={openFile.content}
            onChange={(text) =>
              useWorkspaceStore.getState().updateOpenFileContent(entry.path, text)
            }
            onSave={save}
          />
        )}
      </div>
      <footer className="qv-editor__footer">
        <span>
          {lineCount(openFile.content)} lines | {formatFileSize(entry.size)}
        </span>
        <span>{dirty ? "Unsaved changes" : "Saved"}</span>
      </footer>
    </section>
  );
}
