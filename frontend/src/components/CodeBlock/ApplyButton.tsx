import type { ReactNode } from "react";
import { useApplyCodeBlock } from "../../hooks/use-apply-code-block";
import { Icon } from "../icons";

const FACES = {
  idle: [null, "Apply"],
  applying: [<Icon name="refresh" className="qv-code__spin" />, "Applying…"],
  applied: [<Icon name="check" />, "Applied"],
  error: [<Icon name="alert" />, "Apply failed"],
} as const;

/** Writes the block's whole text to the file its fence names; refusals show as its tooltip. */
export function ApplyButton({ filename, code }: { filename: string; code: string }): ReactNode {
  const { applyToFile, canApply, state, error } = useApplyCodeBlock();
  if (!canApply) return null;
  const [icon, text] = FACES[state];
  return (
    <button
      type="button"
      className={`qv-code__button qv-code__button--${state}`}
      title={error ?? `Write contents to ${filename}`}
      disabled={state === "applying"}
      onClick={() => void applyToFile(filename, code)}
    >
      {icon}
      {text}
    </button>
  );
}
