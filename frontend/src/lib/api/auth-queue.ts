// The native auth commands run one at a time: each waits until every one handed in before it
// has settled, so a refresh never races a login or a logout over the stored session.

let tail: Promise<unknown> = Promise.resolve();

/** Runs operation after all earlier ones settled; answers its own result or failure. */
export function runSerializedAuthOperation<T>(operation: () => Promise<T>): Promise<T> {
  const run = tail.then(() => operation());
  const settle = () => undefined;
  tail = run.then(settle, settle);
  return run;
}
