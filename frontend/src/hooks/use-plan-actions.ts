// The plan views' slice of the runtime actions.
import { useRuntimeActions } from "./use-runtime-actions";

export function usePlanActions() {
  const { acceptPlan, rejectPlan, cancelPlan, modifyPlan, listPlans } = useRuntimeActions();
  return { acceptPlan, rejectPlan, cancelPlan, modifyPlan, refreshPlans: listPlans };
}
