// Which rows of the chat list rendered in each commit, read the way React's developer tools read
// it: a stand-in for their global hook, installed before React loads. Imported first.

interface Fiber {
  type: unknown;
  flags: number;
  child: Fiber | null;
  sibling: Fiber | null;
  alternate: Fiber | null;
  memoizedProps: unknown;
}

/** React's flag for a component that ran in this render. */
const PERFORMED_WORK = 1;

let target: unknown = null;
let onRendered: ((ids: string[]) => void) | null = null;

function visit(fiber: Fiber, found: string[]): void {
  // A parent that bailed out kept its children as they were: nothing below it ran.
  if (fiber.alternate?.child === fiber.child) return;
  for (let child = fiber.child; child !== null; child = child.sibling) {
    if (
      child.type === target &&
      (child.alternate === null || (child.flags & PERFORMED_WORK) !== 0)
    ) {
      const props = child.memoizedProps as { msg?: { id?: string } };
      found.push(props.msg?.id ?? "?");
    }
    visit(child, found);
  }
}

Object.defineProperty(window, "__REACT_DEVTOOLS_GLOBAL_HOOK__", {
  value: {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject: () => 1,
    checkDCE: () => undefined,
    onScheduleFiberRoot: () => undefined,
    onCommitFiberUnmount: () => undefined,
    onPostCommitFiberRoot: () => undefined,
    setStrictMode: () => undefined,
    onCommitFiberRoot: (_renderer: number, root: { current: Fiber }) => {
      if (onRendered === null || target === null) return;
      const found: string[] = [];
      visit(root.current, found);
      onRendered(found);
    },
  },
});

/** Calls `listener` after each commit with the ids of the rows of `component` that ran. */
export function trackRenders(component: unknown, listener: ((ids: string[]) => void) | null): void {
  target = component;
  onRendered = listener;
}
