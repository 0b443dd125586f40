// "Modify steps" under a draft plan: edit, remove or add a step. Each change is a request to
// the gateway; the plan's steps change when its answer arrives. A field closes only once its
// request went out, so text the user typed is never lost to a failed send.
import { useLingui } from "@lingui/react/macro";
import { useState } from "react";
import { usePlanActions } from "../../hooks/use-plan-actions";
import { formatPlanStepDescription } from "../../lib/tool-display/plan-step-description";
import type { PlanCardStep } from "../../lib/timeline-types";
import { useCardAction } from "./use-card-action";

type EditorAction = "save" | "add" | `remove:${string}`;

interface Draft {
  text: string;
  setText: (text: string) => void;
}

function StepField({
  draft,
  label,
  placeholder,
  submitLabel,
  busy,
  locked,
  onSubmit,
  onCancel,
}: {
  draft: Draft;
  label?: string;
  placeholder?: string;
  submitLabel: [string, string];
  busy: boolean;
  locked: boolean;
  onSubmit: () => void;
  onCancel: () => void;
}) {
  const { t } = useLingui();
  return (
    <div className="qv-plan-editor__field">
      <input
        type="text"
        className="qv-plan-editor__input"
        value={draft.text}
        {...(label === undefined ? {} : { "aria-label": label })}
        {...(placeholder === undefined ? {} : { placeholder })}
        onChange={(event) => draft.setText(event.target.value)}
      />
      <button
        type="button"
        className="qv-button qv-button--primary"
        disabled={locked || draft.text.trim() === ""}
        onClick={onSubmit}
      >
        {submitLabel[busy ? 1 : 0]}
      </button>
      <button type="button" className="qv-button" onClick={onCancel}>
        {t`Cancel`}
      </button>
    </div>
  );
}

export function PlanStepEditor({
  planId,
  steps,
}: {
  planId: string;
  steps: readonly PlanCardStep[];
}) {
  const { t } = useLingui();
  const { modifyPlan } = usePlanActions();
  const { running, run } = useCardAction<EditorAction>();
  const [editing, setEditing] = useState<string | null>(null);
  const [editText, setEditText] = useState("");
  const [adding, setAdding] = useState(false);
  const [newText, setNewText] = useState("");
  const locked = running !== null;

  const startEdit = (step: PlanCardStep) => {
    setEditing(step.id);
    setEditText(formatPlanStepDescription(step.description));
  };
  const save = async (stepId: string) => {
    const description = editText.trim();
    const sent = await run("save", () =>
      modifyPlan(planId, { action: "update", stepId, changes: { description } }),
    );
    if (sent) setEditing(null);
  };
  const add = async () => {
    const description = newText.trim();
    const sent = await run("add", () =>
      modifyPlan(planId, { action: "add", step: { description } }),
    );
    if (!sent) return;
    setNewText("");
    setAdding(false);
  };
  const remove = (stepId: string) =>
    void run(`remove:${stepId}`, () => modifyPlan(planId, { action: "remove", stepId }));

  return (
    <div className="qv-plan-editor">
      <h4 className="qv-plan-editor__title">{t`Modify steps`}</h4>
      <ol className="qv-plan-editor__steps">
        {steps.map((step, index) => {
          const number = String(index + 1);
          const description = formatPlanStepDescription(step.description);
          return (
            <li key={step.id} className="qv-plan-editor__step">
              <span className="qv-card-step__number">{`${number}.`}</span>
              {editing === step.id ? (
                <StepField
                  draft={{ text: editText, setText: setEditText }}
                  label={t`Edit step ${number}`}
                  submitLabel={[t`Save`, t`Saving…`]}
                  busy={running === "save"}
                  locked={locked}
                  onSubmit={() => void save(step.id)}
                  onCancel={() => setEditing(null)}
                />
              ) : (
                <>
                  <span className="qv-plan-editor__text">
                    {description === "" ? t`(no description)` : description}
                  </span>
                  <button
                    type="button"
                    className="qv-button"
                    disabled={locked}
                    onClick={() => startEdit(step)}
                  >
                    {t`Edit`}
                  </button>
                  <button
                    type="button"
                    className="qv-button"
                    disabled={locked}
                    onClick={() => remove(step.id)}
                  >
                    {running === `remove:${step.id}` ? t`Removing…` : t`Remove`}
                  </button>
                </>
              )}
            </li>
          );
        })}
      </ol>
      {adding ? (
        <StepField
          draft={{ text: newText, setText: setNewText }}
          placeholder={t`New step description`}
          submitLabel={[t`Add`, t`Adding…`]}
          busy={running === "add"}
          locked={locked}
          onSubmit={() => void add()}
          onCancel={() => setAdding(false)}
        />
      ) : (
        <button type="button" className="qv-button" onClick={() => setAdding(true)}>
          {t`+ Add step`}
        </button>
      )}
    </div>
  );
}
