import { useSessionStore } from "../../src/stores/session-store";

/** Opens the folder as the workspace once the session store has loaded (and not again). */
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
