// Which provider and model a request names: the user's own provider (and its model) when the
// request goes out in BYOK mode, else the model picker's selection once it is loaded.
import type { ByokRouting } from "@quorvantel/shared";
import { buildByokRouting } from "../../stores/byok-routing";
import { providerSelectionPlace } from "./store-places";

export interface ModelChoice {
  provider: string | undefined;
  model: string | undefined;
  byokRouting: ByokRouting | null;
}

function present(value: string | null | undefined): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

export function currentModelChoice(): ModelChoice {
  const picker = providerSelectionPlace.current()?.selection() ?? null;
  const byokRouting = buildByokRouting(picker?.selectedProvider, picker?.selectedModel);
  const hydrated = picker?.hydrated === true;
  return {
    provider:
      byokRouting?.byok?.provider ?? (hydrated ? present(picker.selectedProvider) : undefined),
    model: byokRouting?.byok?.model ?? (hydrated ? present(picker.selectedModel) : undefined),
    byokRouting,
  };
}
