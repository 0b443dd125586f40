import { lazy, Suspense } from "react";
import { ChatPane } from "../components/ChatPane/ChatPane";
import { OperationsCenter } from "../components/operations/OperationsCenter";
import { SettingsPage } from "../components/settings/SettingsPage";
import { TodoTab } from "../components/todos/TodoTab";
import { CenteredLine, ViewPlace } from "../components/ViewPlace";
import { useUIStore } from "../stores/ui-store";

const EditorView = lazy(() => import("./EditorView"));

/** The view chosen in the UI store; the chat view is the default and the fall-through. */
export function MainViewContent() {
  const view = useUIStore((state) => state.mainView);
  switch (view) {
    case "operations":
      return <OperationsCenter />;
    case "library":
      return <ViewPlace view="library" label="Library" />;
    case "todos":
      return <TodoTab />;
    case "settings":
      return <SettingsPage />;
    case "editor":
      return (
        <Suspense fallback={<CenteredLine text="Loading editor..." />}>
          <EditorView />
        </Suspense>
      );
    default:
      return <ChatPane />;
  }
}
