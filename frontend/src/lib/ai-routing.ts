// The routing vocabulary of AI requests and replies: which surface, route, phase, runtime mode
// and model tier a request runs under. Values from the gateway are recognised tolerantly (spaces
// and letter case do not matter) and normalised to their canonical spelling.

export const SURFACE_MODES = ["chat", "agent", "plan", "cascade"] as const;
export const EXECUTION_ROUTES = ["FAST", "BUILD", "FIX", "ARCHITECT"] as const;
export const WORKFLOW_PHASES = [
  "analyze",
  "plan",
  "approve",
  "execute",
  "verify",
  "recover",
] as const;
export const RUNTIME_EXECUTION_MODES = ["interactive", "background-agent"] as const;
export const MODEL_TIERS = ["simple", "medium", "complex", "premium"] as const;

export type SurfaceMode = (typeof SURFACE_MODES)[number];
export type ExecutionRoute = (typeof EXECUTION_ROUTES)[number];
export type WorkflowPhase = (typeof WORKFLOW_PHASES)[number];
export type RuntimeExecutionMode = (typeof RUNTIME_EXECUTION_MODES)[number];
export type ModelTier = (typeof MODEL_TIERS)[number];

type Fold = (text: string) => string;
const lower: Fold = (text) => text.toLowerCase();
const upper: Fold = (text) => text.toUpperCase();

function recognise<T extends string>(values: readonly T[], fold: Fold, value: unknown): T | null {
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  if (trimmed === "") return null;
  const folded = fold(trimmed);
  return values.find((candidate) => candidate === folded) ?? null;
}

export function isSurfaceMode(value: unknown): boolean {
  return recognise(SURFACE_MODES, lower, value) !== null;
}

export function normalizeSurfaceMode(value: unknown): SurfaceMode {
  return recognise(SURFACE_MODES, lower, value) ?? "agent";
}

export function isExecutionRoute(value: unknown): boolean {
  return recognise(EXECUTION_ROUTES, upper, value) !== null;
}

export function normalizeExecutionRoute(value: unknown): ExecutionRoute {
  return recognise(EXECUTION_ROUTES, upper, value) ?? "BUILD";
}

export function isWorkflowPhase(value: unknown): boolean {
  return recognise(WORKFLOW_PHASES, lower, value) !== null;
}

export function normalizeWorkflowPhase(value: unknown): WorkflowPhase {
  return recognise(WORKFLOW_PHASES, lower, value) ?? "execute";
}

export function isRuntimeExecutionMode(value: unknown): boolean {
  return recognise(RUNTIME_EXECUTION_MODES, lower, value) !== null;
}

export function normalizeRuntimeExecutionMode(value: unknown): RuntimeExecutionMode {
  return recognise(RUNTIME_EXECUTION_MODES, lower, value) ?? "interactive";
}

/** A model tier counts only when spelled exactly. */
export function isModelTier(value: unknown): value is ModelTier {
  return MODEL_TIERS.some((tier) => tier === value);
}

export function uiModeToSurfaceMode(mode: unknown): SurfaceMode {
  return mode === "agent" || mode === "plan" || mode === "cascade" ? mode : "chat";
}

/** The five routing fields of chat, plan, cascade and background-agent requests, in wire order. */
export interface CanonicalAIRouting {
  surfaceMode: SurfaceMode;
  executionRoute: ExecutionRoute;
  workflowPhase: WorkflowPhase;
  runtimeExecutionMode: RuntimeExecutionMode;
  planModeActive: boolean;
}

export interface CanonicalAIRoutingInput {
  surfaceMode?: unknown;
  executionRoute?: unknown;
  /** The route's older name, taken only after the plan-mode rule. */
  executionMode?: unknown;
  workflowPhase?: unknown;
  runtimeExecutionMode?: unknown;
  planModeActive?: boolean;
}

export function inferExecutionRoute(input: CanonicalAIRoutingInput): ExecutionRoute {
  if (isExecutionRoute(input.executionRoute)) return normalizeExecutionRoute(input.executionRoute);
  if (!isSurfaceMode(input.surfaceMode) && input.planModeActive === true) return "ARCHITECT";
  if (isExecutionRoute(input.executionMode)) return normalizeExecutionRoute(input.executionMode);
  switch (normalizeSurfaceMode(input.surfaceMode)) {
    case "chat":
      return "FAST";
    case "plan":
      return "ARCHITECT";
    default:
      return "BUILD";
  }
}

export function inferWorkflowPhase(surface: SurfaceMode, route: ExecutionRoute): WorkflowPhase {
  if (surface === "plan" || route === "ARCHITECT") return "plan";
  if (route === "FIX" || route === "FAST") return "analyze";
  return "execute";
}

export function buildCanonicalAIRouting(input: CanonicalAIRoutingInput = {}): CanonicalAIRouting {
  const surfaceMode = normalizeSurfaceMode(input.surfaceMode);
  const executionRoute = inferExecutionRoute(input);
  return {
    surfaceMode,
    executionRoute,
    workflowPhase: isWorkflowPhase(input.workflowPhase)
      ? normalizeWorkflowPhase(input.workflowPhase)
      : inferWorkflowPhase(surfaceMode, executionRoute),
    runtimeExecutionMode: normalizeRuntimeExecutionMode(input.runtimeExecutionMode),
    planModeActive: input.planModeActive === true,
  };
}
