// The page's real root, signed out, beside a panel with the model picker, the context ring and
// the custom-modes panel; its gateway calls and socket go to the test's fake gateway.
import { App } from "../../src/App";
import { useAuthStore } from "../../src/stores/auth-store";
import { useConnectionStore } from "../../src/stores/connection-store";
import { useCustomModesStore } from "../../src/stores/custom-modes-store";
import { useProviderStore } from "../../src/stores/provider-store";
import { useSessionStore } from "../../src/stores/session-store";
import { useTimelineStore } from "../../src/stores/timeline-store";
import { byokControls } from "./byok-controls";
import { installFrameDouble } from "./frame-double";
import { installGatewaySocketDouble } from "./gateway-socket-double";
import { mountPickerPanel } from "./picker-panel";
import type {} from "./setup";
import { mountPage } from "./signed-in";

const plain = (value: unknown): unknown => JSON.parse(JSON.stringify(value)) as unknown;

function start(): void {
  const { double } = installFrameDouble(window.__QV_HARNESS__ ?? {});
  double.handle("workspace_open", () => null);
  installGatewaySocketDouble(double);
  window.__QV_BYOK__ = byokControls();
  window.__QV_PICKER__ = {
    providers: () => plain(useProviderStore.getState()),
    customModes: () => plain(useCustomModesStore.getState()),
    connection: () => useConnectionStore.getState().status,
    timeline: () => plain(useTimelineStore.getState().timeline),
    /** A refreshed token, as the session refresh would set it. */
    setAccessToken: (token: string) => {
      const { user } = useAuthStore.getState();
      if (user !== null) useAuthStore.getState().setSession({ accessToken: token, user });
    },
    accessToken: () => useAuthStore.getState().accessToken,
    setConversation: (id: string | null) => useSessionStore.getState().setConversationId(id),
  };
  mountPage(<App />);
  mountPickerPanel();
}

start();
