import { browserPlatform, isApplePlatform } from "../../lib/platform";
import { useUIStore } from "../../stores/ui-store";
import { Icon } from "../icons";

export function SidebarToggle() {
  const collapsed = useUIStore((state) => state.sidebarCollapsed);
  const toggleSidebar = useUIStore((state) => state.toggleSidebar);
  const label = collapsed ? "Show sidebar" : "Hide sidebar";
  const shortcut = isApplePlatform(browserPlatform()) ? "⌘B" : "Ctrl+B";
  return (
    <button
      type="button"
      className="qv-icon-button qv-icon-button--32"
      aria-label={label}
      aria-pressed={!collapsed}
      title={`${label} (${shortcut})`}
      onClick={toggleSidebar}
    >
      <Icon name={collapsed ? "chevronRight" : "chevronLeft"} />
    </button>
  );
}
