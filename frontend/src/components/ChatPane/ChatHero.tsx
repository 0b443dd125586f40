import { browserPlatform, isApplePlatform } from "../../lib/platform";
import { useAuthStore } from "../../stores/auth-store";

export const STARTERS = [
  {
    label: "Explain this project",
    prompt: "Give me a quick architectural overview of this workspace.",
  },
  { label: "Find TODOs", prompt: "Scan the workspace for TODOs/FIXMEs and group them by risk." },
  {
    label: "Review last commit",
    prompt: "Review the last commit on this branch and call out anything risky.",
  },
] as const;

export function heroGreeting(name: string | undefined): string {
  const first = name?.trim().split(/\s+/)[0] ?? "";
  return first === "" ? "What can I help with?" : `What can I help with, ${first}?`;
}

/** The empty conversation's welcome: a greeting, three starters and the main shortcuts. */
export function ChatHero({
  disabled,
  onStart,
}: {
  disabled: boolean;
  onStart: (prompt: string) => void;
}) {
  const name = useAuthStore((state) => state.user?.name);
  const apple = isApplePlatform(browserPlatform());
  const hints = [
    [apple ? "⌘K" : "Ctrl+K", "command palette"],
    [apple ? "⌘B" : "Ctrl+B", "toggle sidebar"],
    ["Enter", "send"],
  ] as const;
  return (
    <div className="qv-chat-hero">
      <h1 className="qv-chat-hero__greeting">{heroGreeting(name)}</h1>
      <p className="qv-chat-hero__line">
        Ask a question, plan a change, or hand off a task. Pick a starter or write your own.
      </p>
      <div className="qv-chat-hero__starters">
        {STARTERS.map((starter) => (
          <button
            key={starter.label}
            type="button"
            className="qv-chat-hero__starter"
            disabled={disabled}
            onClick={() => onStart(starter.prompt)}
          >
            <span>{starter.label}</span>
            <span className="qv-chat-hero__run">Run</span>
          </button>
        ))}
      </div>
      <ul className="qv-chat-hero__hints">
        {hints.map(([key, text]) => (
          <li key={key}>
            <kbd>{key}</kbd> {text}
          </li>
        ))}
      </ul>
    </div>
  );
}
