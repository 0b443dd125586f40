import { ViewPlace } from "../components/ViewPlace";

/** The code editor view: a module of its own, fetched the first time the view is shown. */
export default function EditorView() {
  return <ViewPlace view="editor" label="Editor" />;
}
