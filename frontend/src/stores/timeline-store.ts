// The chat timeline of the open conversation: its ordered items, the reply streaming now and the
// reader's scroll place per conversation. Page memory only. Every change replaces the list (and
// the changed item), so views subscribed to a slice see each change whole.
import { create } from "zustand";
import { newTimelineId } from "../lib/timeline-ids";
import type {
  AgentWorklogFields,
  AssistantTextItem,
  CascadeFlowItem,
  CascadeFlowStatus,
  CascadeStep,
  CascadeStepStatus,
  ConversationScrollState,
  PlanCardItem,
  PlanCardStatus,
  PlanCardStep,
  StreamCompletionMeta,
  SystemNoticeKind,
  TimelineItem,
  TimelineOrigin,
  TimelineRouting,
  ToolApprovalItem,
  ToolApprovalPreview,
  ToolApprovalStatus,
  UserTextItem,
  WorkflowPhaseInput,
  WorkflowPhaseItem,
} from "../lib/timeline-types";
import type { RenderableChatAttachment } from "../lib/chat-attachments";
import { registerRuntimeReset } from "./runtime-reset";
import { optionalField } from "../lib/json";

export interface UserTextInput {
  id?: string;
  content: string;
  origin?: TimelineOrigin;
  attachments?: RenderableChatAttachment[];
  ts?: number;
}

export interface AssistantTextInput {
  id?: string;
  content: string;
  origin?: TimelineOrigin;
  model?: string;
  /** Routing and totals of the finished reply. */
  routing?: StreamCompletionMeta;
  ts?: number;
}

export interface AgentWorklogInput extends AgentWorklogFields {
  id?: string;
  /** Forms the id when no id is given; not kept on the item. */
  toolCallId?: string;
  origin?: TimelineOrigin;
}

export interface PlanCardInput {
  planId: string;
  title?: string;
  status?: PlanCardStatus;
  steps?: PlanCardStep[];
  origin?: TimelineOrigin;
}

export interface CascadeFlowInput {
  flowId: string;
  title?: string;
  description?: string;
  status?: CascadeFlowStatus;
  steps?: CascadeStep[];
  origin?: TimelineOrigin;
}

export interface ToolApprovalPatch {
  status?: ToolApprovalStatus;
  result?: unknown;
  error?: string;
  preview?: ToolApprovalPreview;
  previewLoading?: boolean;
}

interface TimelineData {
  timeline: TimelineItem[];
  /** The assistant item that streams now. */
  activeStreamItemId: string | null;
  scrollPositions: Record<string, ConversationScrollState>;
}

interface TimelineActions {
  appendUserText: (input: UserTextInput) => string;
  appendAssistantText: (input: AssistantTextInput) => string;
  appendSystemNotice: (input: { id?: string; variant: SystemNoticeKind; text: string }) => string;
  upsertAgentWorklog: (input: AgentWorklogInput) => string;
  removeItem: (id: string) => void;
  beginStream: (input: { id: string; model?: string; origin?: TimelineOrigin }) => void;
  appendChunk: (id: string, chunk: string) => void;
  setStreamText: (id: string, content: string) => void;
  endStream: (id: string, meta: StreamCompletionMeta) => void;
  appendWorkflowPhase: (
    input: WorkflowPhaseInput & { id?: string; origin?: TimelineOrigin },
  ) => string;
  appendPlanCard: (input: PlanCardInput & { id?: string }) => string;
  upsertPlanCard: (input: PlanCardInput) => string;
  patchPlanStatus: (planId: string, status: PlanCardStatus, error?: string) => void;
  patchPlanStep: (planId: string, stepId: string, patch: Partial<PlanCardStep>) => void;
  upsertCascadeFlow: (input: CascadeFlowInput) => string;
  patchCascadeStatus: (flowId: string, status: CascadeFlowStatus) => void;
  upsertCascadeStep: (
    flowId: string,
    step: { id: string; name?: string; tool?: string; status: CascadeStepStatus; error?: string },
  ) => void;
  appendToolApproval: (input: {
    requestId: string;
    tool: string;
    args: Record<string, unknown>;
    origin?: TimelineOrigin;
  }) => string;
  patchToolApproval: (requestId: string, patch: ToolApprovalPatch) => void;
  setToolApprovalPreview: (requestId: string, preview: ToolApprovalPreview) => void;
  appendToolApprovalOutput: (requestId: string, stream: string, chunk: string) => void;
  setScrollPosition: (conversationId: string, state: ConversationScrollState) => void;
  clearScrollPosition: (conversationId: string) => void;
  reset: () => void;
  truncateAt: (id: string, options?: { keep?: "including" | "before" }) => void;
}

export type TimelineState = TimelineData & TimelineActions;

const INITIAL: TimelineData = { timeline: [], activeStreamItemId: null, scrollPositions: {} };

/** The five routing fields of a meta, exactly: absent ones stay absent. */
export function routingOf(meta: StreamCompletionMeta): TimelineRouting {
  return {
    surfaceMode: meta.surfaceMode,
    executionRoute: meta.executionRoute,
    workflowPhase: meta.workflowPhase,
    modelTier: meta.modelTier,
    routingReason: meta.routingReason,
  };
}

interface Found<T> {
  index: number;
  item: T;
}

// The streaming item is nearly always at the end, so items are looked up from the back.
function lastAssistant(
  timeline: readonly TimelineItem[],
  id: string | null,
): Found<AssistantTextItem> | null {
  for (let index = timeline.length - 1; index >= 0; index -= 1) {
    const item = timeline[index];
    if (item?.kind === "assistant-text" && (id === null || item.id === id)) return { index, item };
  }
  return null;
}

/** The assistant item with this id, or the last assistant item when the id is null. */
export function findAssistantItem(
  timeline: readonly TimelineItem[],
  id: string | null,
): AssistantTextItem | undefined {
  return lastAssistant(timeline, id)?.item;
}

function replaceAt(
  timeline: readonly TimelineItem[],
  index: number,
  item: TimelineItem,
): TimelineItem[] {
  const next = timeline.slice();
  next[index] = item;
  return next;
}

/** A new list with every item that `change` answers differently for replaced, or null. */
function mapItems(
  timeline: readonly TimelineItem[],
  change: (item: TimelineItem) => TimelineItem,
): TimelineItem[] | null {
  const next = timeline.map(change);
  return next.some((item, index) => item !== timeline[index]) ? next : null;
}

function upsertStep(
  steps: readonly CascadeStep[],
  step: Parameters<TimelineActions["upsertCascadeStep"]>[1],
): CascadeStep[] {
  if (!steps.some((entry) => entry.id === step.id)) {
    return [
      ...steps,
      {
        id: step.id,
        name: step.name ?? step.id,
        status: step.status,
        ...optionalField("tool", step.tool),
        ...optionalField("error", step.error),
      },
    ];
  }
  return steps.map((current) =>
    current.id === step.id
      ? {
          ...current,
          status: step.status,
          ...optionalField("name", step.name),
          ...optionalField("tool", step.tool),
          ...optionalField("error", step.error),
        }
      : current,
  );
}

export const useTimelineStore = create<TimelineState>()((set, get) => {
  const hasId = (id: string) => get().timeline.some((item) => item.id === id);
  const append = (item: TimelineItem) => set({ timeline: [...get().timeline, item] });
  const update = (change: (item: TimelineItem) => TimelineItem) => {
    const next = mapItems(get().timeline, change);
    if (next !== null) set({ timeline: next });
  };

  return {
    ...INITIAL,

    appendUserText: (input) => {
      const id = input.id ?? newTimelineId();
      if (hasId(id)) return id;
      const item: UserTextItem = {
        kind: "user-text",
        id,
        ts: input.ts ?? Date.now(),
        content: input.content,
        ...optionalField("origin", input.origin),
        ...optionalField("attachments", input.attachments),
      };
      append(item);
      return id;
    },

    appendAssistantText: (input) => {
      const id = input.id ?? newTimelineId();
      if (hasId(id)) return id;
      const meta = input.routing;
      const item: AssistantTextItem = {
        kind: "assistant-text",
        id,
        ts: input.ts ?? Date.now(),
        content: input.content,
        streaming: false,
        ...optionalField("origin", input.origin),
        ...optionalField("model", input.model),
        ...(meta === undefined
          ? {}
          : {
              routing: routingOf(meta),
              ...optionalField("totalTokens", meta.totalTokens),
              ...optionalField("cost", meta.cost),
            }),
      };
      append(item);
      return id;
    },

    appendSystemNotice: ({ id, variant, text }) => {
      const { timeline } = get();
      if (id !== undefined) {
        const index = timeline.findIndex((item) => item.id === id);
        const existing = timeline[index];
        if (existing !== undefined) {
          if (existing.kind === "system-notice") {
            set({
              timeline: replaceAt(timeline, index, { ...existing, variant, text, ts: Date.now() }),
            });
          }
          return id;
        }
      }
      const noticeId = id ?? newTimelineId();
      append({ kind: "system-notice", id: noticeId, ts: Date.now(), variant, text });
      return noticeId;
    },

    upsertAgentWorklog: (input) => {
      const { id: givenId, toolCallId, origin, ...fields } = input;
      const id =
        givenId ??
        (toolCallId === undefined ? newTimelineId() : `agent-worklog:${toolCallId}:${input.stage}`);
      const { timeline } = get();
      const index = timeline.findIndex((item) => item.kind === "agent-worklog" && item.id === id);
      const existing = timeline[index];
      if (existing === undefined) {
        append({
          kind: "agent-worklog",
          id,
          ts: Date.now(),
          ...optionalField("origin", origin),
          ...fields,
        });
        return id;
      }
      const keptOrigin =
        origin ?? (existing.kind === "agent-worklog" ? existing.origin : undefined);
      set({
        timeline: replaceAt(timeline, index, {
          kind: "agent-worklog",
          id,
          ts: Date.now(),
          ...optionalField("origin", keptOrigin),
          ...fields,
        }),
      });
      return id;
    },

    removeItem: (id) => {
      const { timeline } = get();
      const next = timeline.filter((item) => item.id !== id);
      if (next.length !== timeline.length) set({ timeline: next });
    },

    beginStream: ({ id, model, origin }) => {
      const { timeline, activeStreamItemId } = get();
      const stopPrevious = (item: TimelineItem): TimelineItem =>
        activeStreamItemId !== null &&
        activeStreamItemId !== id &&
        item.kind === "assistant-text" &&
        item.id === activeStreamItemId &&
        item.streaming
          ? { ...item, streaming: false }
          : item;
      const next = mapItems(timeline, stopPrevious) ?? timeline.slice();
      const found = lastAssistant(next, id);
      if (found !== null) {
        const existing = found.item;
        next[found.index] = {
          ...existing,
          ts: Date.now(),
          streaming: true,
          ...optionalField("model", model ?? existing.model),
          ...optionalField("origin", origin ?? existing.origin),
        };
      } else {
        next.push({
          kind: "assistant-text",
          id,
          ts: Date.now(),
          content: "",
          streaming: true,
          ...optionalField("origin", origin),
          ...optionalField("model", model),
        });
      }
      set({ timeline: next, activeStreamItemId: id });
    },

    appendChunk: (id, chunk) => {
      if (chunk === "") return;
      const { timeline } = get();
      const found = lastAssistant(timeline, id);
      if (found === null) return;
      const { index, item } = found;
      set({ timeline: replaceAt(timeline, index, { ...item, content: item.content + chunk }) });
    },

    setStreamText: (id, content) => {
      const { timeline } = get();
      const found = lastAssistant(timeline, id);
      if (found === null) return;
      set({ timeline: replaceAt(timeline, found.index, { ...found.item, content }) });
    },

    endStream: (id, meta) => {
      const { timeline, activeStreamItemId } = get();
      const found = lastAssistant(timeline, id);
      if (found === null) return;
      const { index, item } = found;
      const ended: AssistantTextItem = {
        ...item,
        content: meta.content ?? item.content,
        streaming: false,
        routing: routingOf(meta),
      };
      if (meta.model !== undefined) ended.model = meta.model;
      if (meta.totalTokens !== undefined) ended.totalTokens = meta.totalTokens;
      if (meta.cost !== undefined) ended.cost = meta.cost;
      set({
        timeline: replaceAt(timeline, index, ended),
        activeStreamItemId: activeStreamItemId === id ? null : activeStreamItemId,
      });
    },

    appendWorkflowPhase: ({ id, origin, ...phase }) => {
      const itemId = id ?? newTimelineId();
      const item = {
        kind: "workflow-phase",
        id: itemId,
        ts: Date.now(),
        ...optionalField("origin", origin),
        ...phase,
      } as WorkflowPhaseItem;
      append(item);
      return itemId;
    },

    appendPlanCard: ({ id, planId, title, status, steps, origin }) => {
      const itemId = id ?? newTimelineId();
      append({
        kind: "plan-card",
        id: itemId,
        ts: Date.now(),
        planId,
        status: status ?? "draft",
        steps: steps ?? [],
        ...optionalField("title", title),
        ...optionalField("origin", origin),
      });
      return itemId;
    },

    upsertPlanCard: (input) => {
      const existing = get().timeline.find(
        (item): item is PlanCardItem => item.kind === "plan-card" && item.planId === input.planId,
      );
      if (existing === undefined) return get().appendPlanCard(input);
      update((item) =>
        item.kind === "plan-card" && item.planId === input.planId
          ? {
              ...item,
              ...optionalField("title", input.title),
              ...optionalField("status", input.status),
              ...optionalField("steps", input.steps),
              ...optionalField("origin", input.origin),
            }
          : item,
      );
      return existing.id;
    },

    patchPlanStatus: (planId, status, error) =>
      update((item) =>
        item.kind === "plan-card" && item.planId === planId
          ? { ...item, status, ...optionalField("error", error) }
          : item,
      ),

    patchPlanStep: (planId, stepId, patch) =>
      update((item) => {
        if (item.kind !== "plan-card" || item.planId !== planId) return item;
        if (!item.steps.some((step) => step.id === stepId)) return item;
        const steps = item.steps.map((step) =>
          step.id === stepId
            ? {
                ...step,
                status: patch.status ?? step.status,
                ...optionalField("error", patch.error),
                ...optionalField("description", patch.description),
                ...optionalField("targetFiles", patch.targetFiles),
              }
            : step,
        );
        return { ...item, steps };
      }),

    upsertCascadeFlow: (input) => {
      const existing = get().timeline.find(
        (item): item is CascadeFlowItem =>
          item.kind === "cascade-flow" && item.flowId === input.flowId,
      );
      if (existing === undefined) {
        const id = newTimelineId();
        append({
          kind: "cascade-flow",
          id,
          ts: Date.now(),
          flowId: input.flowId,
          status: input.status ?? "planning",
          steps: input.steps ?? [],
          ...optionalField("title", input.title),
          ...optionalField("description", input.description),
          ...optionalField("origin", input.origin),
        });
        return id;
      }
      update((item) =>
        item.kind === "cascade-flow" && item.flowId === input.flowId
          ? {
              ...item,
              ...optionalField("title", input.title),
              ...optionalField("description", input.description),
              ...optionalField("status", input.status),
              ...optionalField("steps", input.steps),
              ...optionalField("origin", input.origin),
            }
          : item,
      );
      return existing.id;
    },

    patchCascadeStatus: (flowId, status) =>
      update((item) =>
        item.kind === "cascade-flow" && item.flowId === flowId ? { ...item, status } : item,
      ),

    upsertCascadeStep: (flowId, step) =>
      update((item) =>
        item.kind === "cascade-flow" && item.flowId === flowId
          ? { ...item, steps: upsertStep(item.steps, step) }
          : item,
      ),

    appendToolApproval: ({ requestId, tool, args, origin }) => {
      const id = newTimelineId();
      append({
        kind: "tool-approval",
        id,
        ts: Date.now(),
        requestId,
        tool,
        args,
        status: "pending",
        previewLoading: true,
        ...optionalField("origin", origin),
      });
      return id;
    },

    patchToolApproval: (requestId, patch) =>
      update((item) => {
        if (item.kind !== "tool-approval" || item.requestId !== requestId) return item;
        const next: ToolApprovalItem = { ...item, status: patch.status ?? item.status };
        if (patch.result !== undefined) next.result = patch.result;
        if (patch.error !== undefined) next.error = patch.error;
        if (patch.preview !== undefined) next.preview = patch.preview;
        if (patch.previewLoading !== undefined) next.previewLoading = patch.previewLoading;
        return next;
      }),

    setToolApprovalPreview: (requestId, preview) =>
      update((item) =>
        item.kind === "tool-approval" && item.requestId === requestId
          ? { ...item, preview, previewLoading: false }
          : item,
      ),

    appendToolApprovalOutput: (requestId, stream, chunk) => {
      if (chunk === "") return;
      update((item) => {
        if (item.kind !== "tool-approval" || item.requestId !== requestId) return item;
        return stream === "stdout"
          ? { ...item, liveStdout: (item.liveStdout ?? "") + chunk }
          : { ...item, liveStderr: (item.liveStderr ?? "") + chunk };
      });
    },

    setScrollPosition: (conversationId, state) => {
      if (conversationId === "") return;
      const stored = get().scrollPositions[conversationId];
      if (stored?.scrollTop === state.scrollTop && stored.stuckToBottom === state.stuckToBottom) {
        return;
      }
      set({ scrollPositions: { ...get().scrollPositions, [conversationId]: { ...state } } });
    },

    clearScrollPosition: (conversationId) => {
      const { scrollPositions } = get();
      if (!(conversationId in scrollPositions)) return;
      const rest = { ...scrollPositions };
      // eslint-disable-next-line @typescript-eslint/no-dynamic-delete -- a map keyed by conversation
      delete rest[conversationId];
      set({ scrollPositions: rest });
    },

    reset: () => set(INITIAL),

    truncateAt: (id, { keep = "including" } = {}) => {
      const { timeline, activeStreamItemId } = get();
      const index = timeline.findIndex((item) => item.id === id);
      if (index < 0) return;
      const next = timeline.slice(0, keep === "including" ? index + 1 : index);
      const streamSurvives =
        activeStreamItemId !== null && next.some((item) => item.id === activeStreamItemId);
      set({ timeline: next, activeStreamItemId: streamSurvives ? activeStreamItemId : null });
    },
  };
});

registerRuntimeReset("timeline", () => useTimelineStore.getState().reset());
