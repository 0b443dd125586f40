// "TODO context" of the context picker: the riskiest notes of the last TODO scan, each one a
// click away from riding along with the next chat turn.
import { useMemo } from "react";
import { riskiestTodos } from "../../lib/todos/todo-items";
import { todoKey, useContextStore } from "../../stores/context-store";
import { useTodoStore } from "../../stores/todo-store";
import { EmptyState, ToneDot } from "./CockpitParts";

const SHOWN = 5;

export function TodoContextList() {
  const items = useTodoStore((state) => state.items);
  const selectedTodos = useContextStore((state) => state.selectedTodos);
  const shown = useMemo(() => riskiestTodos(items, SHOWN), [items]);
  const selected = useMemo(() => new Set(selectedTodos.map(todoKey)), [selectedTodos]);
  return (
    <>
      <h4 className="qv-ops-subtitle">TODO context</h4>
      {shown.length === 0 ? (
        <EmptyState
          title="No TODO context"
          detail="Run a TODO scan to make high-signal work items selectable here."
        />
      ) : (
        <ul className="qv-ops-list qv-ops-picker__todos">
          {shown.map((item) => {
            const key = todoKey(item);
            const isSelected = selected.has(key);
            return (
              <li key={key}>
                <button
                  type="button"
                  className="qv-ops-pick qv-ops-pick--todo"
                  aria-pressed={isSelected}
                  onClick={() => useContextStore.getState().toggleTodo(item)}
                >
                  <span className="qv-ops-pick__head">
                    <span className="qv-ops-pick__path">
                      {item.relativePath ?? item.fileUri}:{item.line}
                    </span>
                    <ToneDot tone={isSelected ? "ready" : "idle"} />
                  </span>
                  <span className="qv-ops-pick__text">{item.text}</span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </>
  );
}
