// Waiting for the user's yes or no on a tool call. The gateway opens an approval record under
// the tool call's own id, which any of the user's devices may answer; the page waits until the
// record it mirrors is decided, gives up when none appears soon, and treats an approval left
// open too long as a refusal.
import {
  useApprovalStore,
  type ApprovalDecision,
  type PendingApproval,
  type ResolvedApproval,
} from "../../stores/approval-store";

export const APPROVAL_TIMEOUT_MS = 300_000;
export const GATEWAY_APPROVAL_DISCOVERY_TIMEOUT_MS = 5_000;

export type ApprovalOutcome = "approve" | "reject";

/** What identifies the tool call whose approval is awaited. */
export interface ApprovalScope {
  requestId: string;
  conversationId?: string;
  targetSession?: string;
}

const APPROVING: readonly ApprovalDecision[] = ["approved", "executed"];

function matches(record: PendingApproval | ResolvedApproval, scope: ApprovalScope): boolean {
  if (record.id !== scope.requestId) return false;
  if (scope.conversationId === undefined || scope.conversationId === "") return false;
  if (record.conversationId !== scope.conversationId) return false;
  if (scope.targetSession === undefined || scope.targetSession === "") return true;
  const recorded = record.targetSession ?? null;
  return recorded === null || recorded === scope.targetSession;
}

/**
 * Resolves with the decision of the gateway's approval record for the call; rejects when no
 * open record is seen within the discovery time.
 */
export function waitForGatewayApproval(
  scope: ApprovalScope,
  store: Pick<typeof useApprovalStore, "getState" | "subscribe"> = useApprovalStore,
): Promise<ApprovalOutcome> {
  return new Promise((resolve, reject) => {
    let expiry: ReturnType<typeof setTimeout> | undefined;
    let ended = false;
    const end = (settle: () => void) => {
      if (ended) return;
      ended = true;
      clearTimeout(discovery);
      clearTimeout(expiry);
      unsubscribe();
      settle();
    };
    const inspect = () => {
      const { pending, resolved } = store.getState();
      const decided = resolved.find((record) => matches(record, scope));
      if (decided !== undefined) {
        const outcome = APPROVING.includes(decided.decision) ? "approve" : "reject";
        end(() => resolve(outcome));
        return;
      }
      if (expiry === undefined && pending.some((record) => matches(record, scope))) {
        expiry = setTimeout(() => end(() => resolve("reject")), APPROVAL_TIMEOUT_MS);
      }
    };
    const discovery = setTimeout(() => {
      if (expiry !== undefined) return;
      const message = `gateway approval session was not observed for ${scope.requestId} within ${GATEWAY_APPROVAL_DISCOVERY_TIMEOUT_MS}ms`;
      end(() => reject(new Error(message)));
    }, GATEWAY_APPROVAL_DISCOVERY_TIMEOUT_MS);
    const unsubscribe = store.subscribe(inspect);
    inspect();
  });
}
