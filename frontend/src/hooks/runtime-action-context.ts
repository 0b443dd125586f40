// What a cascade flow or a background agent is handed besides its prompt: the caller's files and
// the files picked as context (read now), and for an agent the spawn config completed with the
// workspace, the model choice and the BYOK routing.
import type {
  BackgroundAgentSpawnConfig,
  ContextFile,
  DesktopSelectedContext,
} from "../lib/outgoing-messages";
import { optionalField } from "../lib/json";
import type { ModelChoice } from "../gateway/chat/model-choice";

export interface ActionContext {
  files?: ContextFile[];
  selectedWorkspaceContext?: DesktopSelectedContext;
}

/** Reads one file of the open folder by its relative path. */
export type ReadWorkspaceFile = (root: string, relPath: string) => Promise<string>;

/** The caller's files, then the read ones; a path met twice keeps its first place, later text. */
export function mergeContextFiles(files: readonly ContextFile[]): ContextFile[] {
  const byPath = new Map<string, ContextFile>();
  for (const file of files) byPath.set(file.path, file);
  return [...byPath.values()];
}

/**
 * The context a flow or agent carries. The picked files are read at the same time; a failed
 * read gives no content and the file is left out. Without files or a pick the caller's context
 * goes as given.
 */
export async function hydrateActionContext(
  given: ActionContext | undefined,
  selection: DesktopSelectedContext | null,
  root: string | null,
  read: ReadWorkspaceFile,
): Promise<ActionContext | undefined> {
  const picked =
    root !== null && selection !== null && selection.files.length > 0
      ? await Promise.all(
          selection.files.map(async ({ relPath }) => ({
            path: relPath,
            content: await Promise.resolve()
              .then(() => read(root, relPath))
              // A failed read goes with empty content.
              .catch(() => ""),
          })),
        )
      : [];
  const files = mergeContextFiles([
    ...(given?.files ?? []),
    ...picked.filter((file) => file.content !== ""),
  ]);
  if (files.length === 0 && selection === null) return given;
  return {
    ...(files.length > 0 ? { files } : {}),
    ...optionalField("selectedWorkspaceContext", selection),
  };
}

/**
 * The spawn config as sent: the caller's, the workspace and context, the model choice where the
 * caller named none, and in BYOK mode the user's own provider, which wins over everything.
 */
export function completeSpawnConfig(
  config: BackgroundAgentSpawnConfig,
  workspaceId: string,
  context: ActionContext | undefined,
  choice: ModelChoice,
): BackgroundAgentSpawnConfig {
  const completed: BackgroundAgentSpawnConfig = {
    ...config,
    workspaceId,
    ...optionalField("context", context),
    ...optionalField("provider", config.provider ?? choice.provider),
    ...optionalField("model", config.model ?? choice.model),
  };
  const byok = choice.byokRouting?.byok;
  if (byok === undefined) return completed;
  return {
    ...completed,
    usageMode: "BYOK",
    byok,
    isBYOK: true,
    provider: byok.provider,
    ...optionalField("model", byok.model),
    ...optionalField("baseUrl", byok.baseUrl),
    ...optionalField("customHeaders", byok.customHeaders),
  };
}
