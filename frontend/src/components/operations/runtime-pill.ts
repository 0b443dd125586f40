// The cockpit's runtime pill: whether tools can be dispatched in this session right now.
import type { ConnectionStatus, RuntimeConnectionState } from "../../stores/connection-store";
import type { Tone } from "./tones";

export interface RuntimeLink {
  status: ConnectionStatus;
  runtimeState: RuntimeConnectionState;
  runtimeSessionId: string | null;
}

export interface RuntimePill {
  text: string;
  tone: Tone;
  tooltip: string;
}

/** Gateway connected, runtime negotiated and a target session known: all three. */
export function isRuntimeReady(link: RuntimeLink): boolean {
  return link.status === "connected" && link.runtimeState === "ready" && !!link.runtimeSessionId;
}

/** The host of the gateway's address, or the address itself when it is not a URL. */
export function gatewayHostOf(gatewayUrl: string): string {
  try {
    return new URL(gatewayUrl).hostname || gatewayUrl;
  } catch {
    // Not a URL: shown as it is.
    return gatewayUrl;
  }
}

export function runtimePill(link: RuntimeLink, gatewayUrl: string): RuntimePill {
  if (isRuntimeReady(link)) {
    return {
      text: "Runtime ready",
      tone: "ready",
      tooltip:
        "Gateway connected, runtime negotiated, target session ready. Tools can be dispatched.",
    };
  }
  if (link.status === "disconnected") {
    return {
      text: "Runtime pending",
      tone: "idle",
      tooltip: `Gateway is offline — Desktop runner cannot reach ${gatewayHostOf(gatewayUrl)}.`,
    };
  }
  return {
    text: "Runtime pending",
    tone: "wait",
    tooltip:
      "Waiting on gateway handshake or runtime session. Spawned tools will queue until ready.",
  };
}
