// Measures the page bridge from the page's side and reports to the benchmark program.
const native = window.__QV_NATIVE__;
const ROUNDS = 5000;
const MESSAGES = 200000;

async function roundTrips() {
  for (let i = 0; i < 200; i++) await native.invoke("bench_echo", { i });
  const start = performance.now();
  for (let i = 0; i < ROUNDS; i++) await native.invoke("bench_echo", { i });
  return (performance.now() - start) / ROUNDS;
}

async function channelFlood() {
  let expected = 0;
  let inOrder = true;
  let finish;
  const done = new Promise((resolve) => (finish = resolve));
  const id = native.registerCallback((message) => {
    if (message.i !== expected) inOrder = false;
    if (++expected === MESSAGES) finish();
  });
  const start = performance.now();
  await native.invoke("bench_flood", { channel: `__CHANNEL__:${id}`, count: MESSAGES });
  await done;
  const seconds = (performance.now() - start) / 1000;
  return { messages: MESSAGES, seconds, rate: MESSAGES / seconds, inOrder };
}

async function run() {
  const roundTripMs = await roundTrips();
  const flood = await channelFlood();
  await native.invoke("bench_report", { roundTripMs, rounds: ROUNDS, ...flood });
}

run().catch((error) => native.invoke("bench_report", { error: String(error) }));
