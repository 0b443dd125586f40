import { requestMcpHydration } from "../../../gateway/mcp-runtime";
import { useMcpManagerStore } from "../../../stores/mcp-manager-store";
import { errorMessage } from "../../../lib/failure-text";

/** Asks the gateway for the server lists; a request that cannot go out shows its reason. */
export function hydrateMcpServers(): void {
  requestMcpHydration().catch((error: unknown) => {
    useMcpManagerStore.getState().setError(errorMessage(error));
  });
}
