// What the conductor shows above the input, in order: the cap banner while blocked, the
// guardian's latest verdict, then the estimate in the chosen display.
import type { PreflightAlternative } from "../../stores/conductor-store";
import { useConductorStore } from "../../stores/conductor-store";
import { useProviderStore } from "../../stores/provider-store";
import { ConductorBanner } from "./ConductorBanner";
import { ConductorEstimateChip } from "./ConductorEstimateChip";
import { ConductorHardCapBanner } from "./ConductorHardCapBanner";
import { GuardianVerdictChip } from "./GuardianVerdictChip";
import "./conductor.css";

/** Selects the alternative's provider, then its model, in the managed model picker. */
function pickAlternative(alternative: PreflightAlternative): void {
  const providers = useProviderStore.getState();
  providers.selectProvider(alternative.provider);
  useProviderStore.getState().selectModel(alternative.model);
}

/** `onAccept` sends the typed message exactly as the input bar's own send. */
export function ConductorNotices({ onAccept }: { onAccept: () => void }) {
  const enabled = useConductorStore((state) => state.enabled);
  const mode = useConductorStore((state) => state.mode);
  const threshold = useConductorStore((state) => state.costThresholdCents);
  const estimate = useConductorStore((state) => state.estimate);
  const hardCap = useConductorStore((state) => state.hardCap);
  const verdict = useConductorStore((state) => state.guardianLastVerdict);
  return (
    <>
      {hardCap?.blocked === true && (
        <ConductorHardCapBanner
          state={hardCap}
          onDismiss={() => useConductorStore.getState().setHardCap(null)}
        />
      )}
      {enabled && verdict !== null && <GuardianVerdictChip verdict={verdict} />}
      {enabled && mode === "pilot" && estimate !== null && (
        <ConductorBanner estimate={estimate} onAccept={onAccept} onPick={pickAlternative} />
      )}
      {enabled && mode === "pro" && estimate !== null && (
        <ConductorEstimateChip estimate={estimate} thresholdCents={threshold} />
      )}
    </>
  );
}
