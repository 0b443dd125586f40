import { CodeEditorView } from "../components/editor/CodeEditorView";

/** The code editor view: a module of its own, fetched the first time the view is shown. */
export default function EditorView() {
  return <CodeEditorView />;
}
