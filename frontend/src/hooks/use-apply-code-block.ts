// Writes a reply's code block into the open workspace through the agent's own file tool, so the
// core's path confinement and protected-file rules hold for it as for any agent edit.
import { useCallback, useEffect, useRef, useState } from "react";
import { execTool } from "../lib/exec-tool";
import { useSessionStore } from "../stores/session-store";

export type ApplyState = "idle" | "applying" | "applied" | "error";

/** How long "Applied" shows before the button is ready again. */
export const APPLY_CONFIRMATION_MS = 1_600;

export const NO_WORKSPACE_ERROR = "Open a workspace folder before applying code blocks.";

export interface ApplyCodeBlock {
  /** Writes content to the file the fence names (relative to the workspace); true on success. */
  applyToFile: (fileName: string, content: string) => Promise<boolean>;
  /** A workspace is open. */
  canApply: boolean;
  state: ApplyState;
  error: string | null;
  reset: () => void;
}

const rejectionText = (reason: unknown) =>
  reason instanceof Error ? reason.message : String(reason);

export function useApplyCodeBlock(): ApplyCodeBlock {
  const workspace = useSessionStore((session) => session.workspace?.path ?? null);
  const [outcome, setOutcome] = useState<{ state: ApplyState; error: string | null }>({
    state: "idle",
    error: null,
  });
  const confirmation = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(confirmation.current), []);

  const reset = useCallback(() => {
    clearTimeout(confirmation.current);
    setOutcome({ state: "idle", error: null });
  }, []);

  const applyToFile = useCallback(
    async (fileName: string, content: string) => {
      clearTimeout(confirmation.current);
      if (workspace === null) {
        setOutcome({ state: "error", error: NO_WORKSPACE_ERROR });
        return false;
      }
      setOutcome({ state: "applying", error: null });
      try {
        const result = await execTool(workspace, "create_file", {
          path: fileName,
          content,
          overwrite: true,
          createDirectories: true,
        });
        if (!result.success) {
          const refusal = result.error === undefined || result.error === "" ? null : result.error;
          setOutcome({ state: "error", error: refusal ?? "Apply failed" });
          return false;
        }
      } catch (reason) {
        setOutcome({ state: "error", error: rejectionText(reason) });
        return false;
      }
      setOutcome({ state: "applied", error: null });
      confirmation.current = setTimeout(
        () => setOutcome({ state: "idle", error: null }),
        APPLY_CONFIRMATION_MS,
      );
      return true;
    },
    [workspace],
  );

  return { applyToFile, canApply: workspace !== null, ...outcome, reset };
}
