// Opening a folder in a native harness page once the session store has loaded, as the
// workspace gate would after the folder picker.
import { useSessionStore } from "../../src/stores/session-store";

export function openWorkspaceOnceLoaded(path: string): void {
  const open = () => {
    const session = useSessionStore.getState();
    if (!session.hydrated || session.workspace?.path === path) return false;
    session.setWorkspace({ path, name: path.split("/").pop() ?? path });
    return true;
  };
  if (open()) return;
  const stop = useSessionStore.subscribe(() => {
    if (open()) stop();
  });
}
