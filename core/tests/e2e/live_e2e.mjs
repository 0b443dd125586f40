// The gateway session end to end: the real page, signed in over the real bridge, connects the
// real core to the fake gateway; the gateway drops the socket, and the page resumes its session
// and receives what it missed, in order. Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { control, sentFrames, withGateway } from "./fake-gateway.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const hellos = async (gateway) => (await sentFrames(gateway)).filter((frame) => frame.type === "hello");

// What the harness's chat-stream place received: [type, replaySeq] in arrival order.
const received = (session) => inPage(session, "window.__e2e?.streamed ?? null");

async function resumeAfterDrop(session, gateway) {
  const [first] = await waitFor(async () => {
    const list = await hellos(gateway);
    return list.length > 0 ? list : null;
  }, 15000) ?? [];
  check("after sign-in the hello arrives, asking for a new session", first !== undefined && !("sessionToken" in first) && !("resuming" in first), first);
  await waitFor(async () => (await inPage(session, "window.__e2e?.runtimeSessionId?.() ?? null")), 10000);

  for (const type of ["stream_start", "stream_token", "stream_token"]) {
    await control(gateway, "send", { frame: { type, data: { text: type } } });
  }
  const live = await waitFor(async () => ((await received(session))?.length === 3 ? received(session) : null));
  check("live stream messages reach the chat's place", JSON.stringify(live) === JSON.stringify([["stream_start", 1], ["stream_token", 2], ["stream_token", 3]]), live);

  // Sent while the desktop is away: only a resumed session gets them.
  for (const type of ["stream_token", "stream_token", "stream_complete"]) {
    await control(gateway, "hold", { frame: { type, data: { text: type } } });
  }
  await control(gateway, "drop", {});
  const second = await waitFor(async () => (await hellos(gateway))[1] ?? null, 15000);
  check("the second hello resumes: sessionToken, lastSeq 3, resuming true", typeof second?.sessionToken === "string" && second.sessionToken !== "" && second.lastSeq === 3 && second.resuming === true, second);
  const all = await waitFor(async () => ((await received(session))?.length === 6 ? received(session) : null), 10000);
  check("the missed messages are replayed in order", JSON.stringify(all?.slice(3)) === JSON.stringify([["stream_token", 4], ["stream_token", 5], ["stream_complete", 6]]), all ?? (await received(session)));
  await saveScreenshot(session, "resumed");
}

await runScenario("live", () =>
  withGateway(async (gateway) => {
    const page = `app://localhost/e2e/harness/native-live.html?gateway=${encodeURIComponent(gateway.ws)}`;
    await withApp((session) => resumeAfterDrop(session, gateway), { url: page });
    console.log(`screenshots in ${options.out}`);
  }),
);
