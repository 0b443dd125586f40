import { getByokToolCallingSupport } from "@quorvantel/shared";
import { useByokStore } from "../../stores/byok-store";

/** The warning text for a BYOK model without tool calling; null when there is nothing to say. */
export function byokToolWarningText(
  provider: string,
  model: string,
  supportsToolCalling: boolean | undefined,
  suggestedModel: string | undefined,
): string | null {
  if (supportsToolCalling !== false) return null;
  const suggestion = suggestedModel === undefined ? "" : ` — suggestion: ${suggestedModel}`;
  return (
    `${provider}/${model} does not support tool calling.` +
    " File edits, terminal, and search will fail. Switch to a tool-capable model" +
    `${suggestion} in Settings → AI Models → BYOK.`
  );
}

/** Shown while the user's own model for the next turn cannot call tools. */
export function ByokToolWarning() {
  const usageMode = useByokStore((state) => state.usageMode);
  const provider = useByokStore((state) => state.activeProvider);
  const config = useByokStore((state) =>
    state.activeProvider === null ? undefined : state.configs[state.activeProvider],
  );
  const model = config?.model?.trim() ?? "";
  if (usageMode !== "BYOK" || provider === null || config?.hasKey !== true || model === "") {
    return null;
  }
  const support = getByokToolCallingSupport({ provider, model, baseUrl: config.baseUrl ?? null });
  const text = byokToolWarningText(
    provider,
    model,
    support.supportsToolCalling,
    support.suggestedModel,
  );
  if (text === null) return null;
  return (
    <div className="qv-composer__warning" role="status">
      {text}
    </div>
  );
}
