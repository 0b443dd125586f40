// The code editor's dark look.
import { EditorView } from "@codemirror/view";

const BACKGROUND = "#0d1117";
const TEXT = "#d6deeb";
const AMBER = "#fbbf24";
const PANEL = "#11161d";
const PANEL_TEXT = "#e5e7eb";

export const editorTheme = EditorView.theme(
  {
    "&": {
      height: "100%",
      backgroundColor: BACKGROUND,
      color: TEXT,
      fontSize: "12.5px",
    },
    "&.cm-focused": { outline: "none" },
    ".cm-scroller": {
      fontFamily: "var(--qv-font-mono)",
      lineHeight: "1.65",
    },
    ".cm-content": { padding: "16px 0", caretColor: AMBER },
    ".cm-line": { padding: "0 18px" },
    ".cm-cursor, .cm-dropCursor": { borderLeftColor: AMBER },
    ".cm-gutters": {
      backgroundColor: BACKGROUND,
      borderRight: "1px solid rgba(255,255,255,0.07)",
      color: "#667085",
    },
    ".cm-activeLineGutter": { backgroundColor: "rgba(251,191,36,0.08)", color: AMBER },
    ".cm-activeLine": { backgroundColor: "rgba(255,255,255,0.035)" },
    "&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection":
      { backgroundColor: "rgba(251,191,36,0.22)" },
    ".cm-panels, .cm-tooltip": { backgroundColor: PANEL, color: PANEL_TEXT },
  },
  { dark: true },
);
