import { useEffect, useRef, useState } from "react";
import { openWorkspaceFolder } from "../../lib/workspace-commands";
import { useSessionStore } from "../../stores/session-store";
import "./WorkspaceGate.css";

const POINTS: [string, string][] = [
  ["Your choice is remembered", "reopens on the next launch and can be changed from the sidebar."],
  [
    "Runtime boots locally",
    "once a folder is selected, Desktop starts a workspace runtime and hands off to the Gateway.",
  ],
  [
    "Desktop is its own surface",
    "separate from VSCode and the mobile app. Sessions don't cross over unless you explicitly hand them off.",
  ],
];

/** What a signed-in user sees while no workspace is open: the folder picker and recent folders. */
export function WorkspaceGate() {
  const recent = useSessionStore((state) => state.recentWorkspaces);
  const setWorkspace = useSessionStore((state) => state.setWorkspace);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const autoOpened = useRef(false);

  const pick = async () => {
    setPickerOpen(true);
    setMessage(null);
    try {
      const chosen = await openWorkspaceFolder();
      if (chosen !== null) setWorkspace(chosen);
      else setMessage("You need to choose a workspace to continue.");
    } catch {
      setMessage("Could not open the workspace picker. Please try again.");
    } finally {
      setPickerOpen(false);
    }
  };

  // A first run has nothing to offer but the picker: open it once, and never again by itself
  // for the life of this gate, even after a cancel.
  const firstRun = recent.length === 0;
  useEffect(() => {
    if (!firstRun || autoOpened.current) return;
    autoOpened.current = true;
    void pick();
    // eslint-disable-next-line react-hooks/exhaustive-deps -- once per gate
  }, []);

  return (
    <main className="qv-gate" data-view="workspace-gate">
      <div className="qv-gate__card">
        <p className="qv-gate__step">Step 1 · Desktop session</p>
        <h1 className="qv-gate__title">Choose a workspace</h1>
        <p className="qv-gate__lead">
          Quorvantel Desktop opens one workspace at a time. Pick the folder you want to work on —
          its runtime, chat history, and skill library stay scoped to that project.
        </p>
        <ul className="qv-gate__points">
          {POINTS.map(([title, text]) => (
            <li key={title}>
              <strong>{title}</strong> — {text}
            </li>
          ))}
        </ul>
        <button
          type="button"
          className="qv-button qv-button--primary"
          disabled={pickerOpen}
          onClick={() => void pick()}
        >
          {pickerOpen ? "Opening workspace picker…" : "Choose workspace"}
        </button>
        <p className="qv-gate__note">A native folder picker will open.</p>
        {recent.length > 0 && (
          <section className="qv-gate__recent" aria-label="Recent workspaces">
            <h2>Recent workspaces</h2>
            <ul>
              {recent.map((workspace) => (
                <li key={workspace.path}>
                  <button
                    type="button"
                    className="qv-gate__recent-entry"
                    onClick={() => setWorkspace(workspace)}
                  >
                    <span className="qv-gate__recent-name">{workspace.name}</span>
                    <span className="qv-gate__recent-path">{workspace.path}</span>
                    <span className="qv-gate__recent-open">Open</span>
                  </button>
                </li>
              ))}
            </ul>
          </section>
        )}
        {message !== null && (
          <p className="qv-gate__message" role="status">
            {message}
          </p>
        )}
      </div>
    </main>
  );
}
