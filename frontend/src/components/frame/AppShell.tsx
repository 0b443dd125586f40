import { useEffect, useState, type ReactNode } from "react";
import { titleBarInset } from "../../lib/platform";
import { GATEWAY_HTTP } from "../../config/build-constants";
import { useConductorPreferencesHydration } from "../../hooks/use-conductor-preferences";
import { useServerConversations } from "../../hooks/use-server-conversations";
import { useShellShortcuts } from "../../hooks/use-shell-shortcuts";
import { useUpdateCheck } from "../../hooks/use-update-check";
import { useUIStore } from "../../stores/ui-store";
import { CommandPalette } from "../palette/CommandPalette";
import { Sidebar } from "../sidebar/Sidebar";
import { UpdateBadge } from "../update/UpdateBadge";
import { UpdateModal } from "../update/UpdateModal";
import { UpdateToast } from "../update/UpdateToast";
import { MobilePromoBadge, MobilePromoModal } from "./MobilePromo";
import "./AppShell.css";

/** The signed-in frame: the sidebar, the chosen view and the overlays that are always there. */
export function AppShell({ children }: { children: ReactNode }) {
  useUpdateCheck();
  useShellShortcuts();
  useServerConversations();
  useConductorPreferencesHydration(GATEWAY_HTTP);
  useEffect(() => {
    void useUIStore.getState().hydrate();
  }, []);
  const collapsed = useUIStore((state) => state.sidebarCollapsed);
  const [updateOpen, setUpdateOpen] = useState(false);
  const openUpdate = () => setUpdateOpen(true);

  return (
    <div className="qv-shell">
      <div className="qv-shell__drag-band" style={{ height: titleBarInset() }} />
      <div className={`qv-shell__body${collapsed ? " qv-shell__body--collapsed" : ""}`}>
        <aside className="qv-shell__sidebar" hidden={collapsed}>
          <Sidebar />
        </aside>
        <main className="qv-shell__main">{children}</main>
      </div>
      <div className="qv-shell__badges">
        <UpdateBadge onClick={openUpdate} />
        <MobilePromoBadge />
      </div>
      <UpdateToast onView={openUpdate} />
      <UpdateModal open={updateOpen} onClose={() => setUpdateOpen(false)} />
      <MobilePromoModal />
      <CommandPalette />
    </div>
  );
}
