// The gateway's custom modes for one account: the list with two built-in modes, changes to the
// user's own, the switch of the panel's shape, drafts generated from a description, and
// "mode_error" answers on demand.
import { CUSTOM_MODE_REQUESTS, isCustomModeSwitch, type GatewayFrame } from "@quorvantel/shared";
import type { OutgoingFrame } from "./frames.js";
import type { FakeGateway } from "./gateway.js";
import { isObject, type JsonObject } from "./json.js";

export type CustomModeRequestType = (typeof CUSTOM_MODE_REQUESTS)[number];

/** What the next request of a type gets instead of its normal answer. */
export type CustomModeOutcome = { error: string } | "silence";

/** A generation's cost as the fake reports it. */
export const GENERATION_USAGE = { tokensUsed: { input: 412, output: 236 }, costCents: 3 };

const BUILT_IN_MODES: JsonObject[] = [
  {
    id: "builtin-architect",
    name: "Architect",
    icon: "compass",
    description: "Plans structure before code.",
    systemPrompt: "Think about structure first.",
    allowedTools: ["read_file", "list_files"],
    deniedTools: [],
    autoApprove: [],
    isBuiltIn: true,
    isPublic: true,
  },
  {
    id: "builtin-reviewer",
    name: "Reviewer",
    icon: "eye",
    description: "Reads and reviews; never writes.",
    systemPrompt: "Review carefully and explain risks.",
    allowedTools: ["read_file"],
    deniedTools: ["execute_command"],
    autoApprove: ["read_file"],
    isBuiltIn: true,
    isPublic: true,
  },
];

class ModeError extends Error {}

function reply(inner: JsonObject): GatewayFrame {
  return { type: "custom_modes_response", data: inner };
}

function text(data: JsonObject, key: string): string {
  const value = data[key];
  return typeof value === "string" ? value : "";
}

/** A short title made of the description's first words. */
function draftName(description: string): string {
  const words = description.trim().split(/\s+/).slice(0, 3).join(" ");
  return words === "" ? "Generated mode" : words.charAt(0).toUpperCase() + words.slice(1);
}

export class CustomModeBook {
  readonly modes: JsonObject[] = BUILT_IN_MODES.map((mode) => ({ ...mode }));
  activeModeId: string | null = null;
  #nextId = 1;

  #find(id: string): JsonObject {
    const mode = this.modes.find((entry) => entry.id === id);
    if (mode === undefined) throw new ModeError(`Custom mode ${id} not found`);
    return mode;
  }

  #own(id: string): JsonObject {
    const mode = this.#find(id);
    if (mode.isBuiltIn === true) throw new ModeError("Built-in modes cannot be changed");
    return mode;
  }

  #add(fields: JsonObject): JsonObject {
    const mode = { ...fields, id: `mode-${this.#nextId++}`, isBuiltIn: false };
    this.modes.push(mode);
    return mode;
  }

  /** The replies to one request; throws ModeError for a request the gateway refuses. */
  answer(type: CustomModeRequestType, data: JsonObject): OutgoingFrame[] {
    switch (type) {
      case "mode.list":
        return [reply({ type: "mode_list", modes: this.modes })];
      case "mode.switch": {
        // The composer's shape tells of a chat-mode change; nothing is answered for it.
        if (!isCustomModeSwitch(data)) return [];
        const mode = this.#find(data.modeId);
        this.activeModeId = data.modeId;
        return [reply({ type: "mode_switched", mode })];
      }
      case "mode.create": {
        if (!isObject(data.mode)) throw new ModeError("mode is required");
        return [
          reply({ type: "mode_created", mode: this.#add({ isPublic: false, ...data.mode }) }),
        ];
      }
      case "mode.update": {
        const mode = this.#own(text(data, "modeId"));
        Object.assign(mode, isObject(data.updates) ? data.updates : {});
        return [reply({ type: "mode_updated", mode })];
      }
      case "mode.delete": {
        const modeId = text(data, "modeId");
        this.#own(modeId);
        this.modes.splice(
          this.modes.findIndex((entry) => entry.id === modeId),
          1,
        );
        if (this.activeModeId === modeId) this.activeModeId = null;
        return [reply({ type: "mode_deleted", modeId })];
      }
      case "mode.import": {
        const template = this.#find(text(data, "templateId"));
        const copy = this.#add({
          ...template,
          name: `${String(template.name)} (copy)`,
          isPublic: false,
        });
        return [reply({ type: "mode_imported", mode: copy })];
      }
      case "mode.share": {
        const mode = this.#own(text(data, "modeId"));
        mode.isPublic = true;
        return [reply({ type: "mode_shared", mode })];
      }
      case "mode.generate": {
        const description = text(data, "description").trim();
        if (description === "") throw new ModeError("description is required");
        const draft = {
          name: draftName(description),
          icon: "sparkles",
          description,
          systemPrompt: `Act as follows: ${description}`,
          config: {
            allowedTools: ["read_file", "list_files"],
            deniedTools: ["execute_command"],
            ...(text(data, "model") === "" ? {} : { preferredModel: text(data, "model") }),
            temperature: 0.2,
          },
        };
        return [{ type: "mode.generated", data: { draft, ...GENERATION_USAGE } }];
      }
      case "mode.generate.confirm": {
        const draft = isObject(data.draft) ? data.draft : undefined;
        if (draft === undefined) throw new ModeError("draft is required");
        const { config, ...fields } = draft;
        const settings = isObject(config) ? config : {};
        const mode = this.#add({ ...fields, ...settings, autoApprove: [], isPublic: false });
        return [reply({ type: "mode_created", mode })];
      }
      case "mode.generate.cancel":
        return [reply({ type: "mode_generate_cancelled" })];
    }
  }
}

/** Scripts the custom-mode answers beyond the normal ones. */
export interface CustomModes {
  book: CustomModeBook;
  /** The next request of this type gets the outcome instead of its normal answer. */
  next(type: CustomModeRequestType, outcome: CustomModeOutcome): void;
}

/** Answers the custom-mode requests on the socket they came on. */
export function installCustomModes(gateway: FakeGateway): CustomModes {
  const book = new CustomModeBook();
  const scripted = new Map<CustomModeRequestType, CustomModeOutcome[]>();
  for (const type of CUSTOM_MODE_REQUESTS) {
    gateway.script({
      match: { type },
      reply: (frame: GatewayFrame) => {
        const outcome = scripted.get(type)?.shift();
        if (outcome === "silence") return [];
        if (outcome !== undefined) return [{ type: "mode_error", error: outcome.error }];
        try {
          return book.answer(type, isObject(frame.data) ? frame.data : {});
        } catch (error) {
          if (!(error instanceof ModeError)) throw error;
          return [{ type: "mode_error", error: error.message }];
        }
      },
    });
  }
  return {
    book,
    next: (type, outcome) => scripted.set(type, [...(scripted.get(type) ?? []), outcome]),
  };
}
