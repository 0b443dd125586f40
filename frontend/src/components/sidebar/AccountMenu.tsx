import { StatusDot } from "@quorvantel/shared-ui";
import { useAuth } from "../../hooks/use-auth";
import { useConnectionStore } from "../../stores/connection-store";
import { useUIStore } from "../../stores/ui-store";
import { Icon } from "../icons";
import { useMenu } from "./use-menu";

/** The first of the texts that is not empty (the last one always is not). */
function firstText(...texts: (string | undefined)[]): string {
  return texts.find((text) => text !== undefined && text !== "") ?? "";
}

function ConnectionDot() {
  const status = useConnectionStore((state) => state.status);
  if (status === "connected") return null;
  const offline = status === "disconnected";
  return (
    <span
      className="qv-sidebar__connection"
      title={offline ? "Disconnected from gateway" : undefined}
    >
      <StatusDot tone={offline ? "error" : "wait"} />
      {offline ? "Disconnected" : "Connecting"}
    </span>
  );
}

/** The sidebar's foot: who is signed in, the link state, and the account's menu. */
export function AccountMenu() {
  const { user, signOut } = useAuth();
  const setMainView = useUIStore((state) => state.setMainView);
  const openMobilePromo = useUIStore((state) => state.openMobilePromo);
  const { open, ref, toggle, close } = useMenu<HTMLDivElement>();
  const initial = firstText(user?.name, user?.email, "?").charAt(0).toUpperCase();
  const choose = (action: () => void) => () => {
    close();
    action();
  };

  return (
    <div className="qv-sidebar__account" ref={ref}>
      {open && (
        <div className="qv-sidebar__menu qv-sidebar__menu--up" role="menu" aria-label="Account">
          <button
            type="button"
            role="menuitem"
            className="qv-sidebar__menu-item"
            onClick={choose(() => setMainView("settings"))}
          >
            <Icon name="settings" />
            Settings
          </button>
          <button
            type="button"
            role="menuitem"
            className="qv-sidebar__menu-item"
            onClick={choose(openMobilePromo)}
          >
            <Icon name="phone" />
            Get mobile app
          </button>
          <button
            type="button"
            role="menuitem"
            className="qv-sidebar__menu-item"
            onClick={choose(() => void signOut())}
          >
            <Icon name="logOut" />
            Sign out
          </button>
        </div>
      )}
      <button
        type="button"
        className="qv-sidebar__account-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={toggle}
      >
        <span className="qv-sidebar__avatar" aria-hidden="true">
          {initial}
        </span>
        <span className="qv-sidebar__two-lines qv-sidebar__grow">
          <span className="qv-sidebar__strong">{firstText(user?.name, "Account")}</span>
          <span className="qv-sidebar__muted">
            {firstText(user?.plan, "Free")} · {firstText(user?.email, "—")}
          </span>
        </span>
        <ConnectionDot />
      </button>
    </div>
  );
}
