import { useMemo } from "react";
import { buildHtmlPreviewDocument, fileUrl } from "../../lib/editor/html-preview";

// Scripts, forms, dialogs and pop-ups work in the preview; same-origin rights are never given,
// so the previewed page cannot reach the application page or its bridge.
const SANDBOX = "allow-forms allow-modals allow-popups allow-scripts";

/**
 * An HTML file rendered in a sandboxed frame. The shell serves no local files to pages, so the
 * file's references to other workspace files are given as file addresses.
 */
export function HtmlPreview({
  content,
  workspacePath,
  relPath,
  name,
}: {
  content: string;
  workspacePath: string;
  relPath: string;
  name: string;
}) {
  const document = useMemo(
    () => buildHtmlPreviewDocument(content, workspacePath, relPath, fileUrl),
    [content, workspacePath, relPath],
  );
  return (
    <iframe
      className="qv-editor__preview"
      title={`${name} preview`}
      sandbox={SANDBOX}
      srcDoc={document}
    />
  );
}
