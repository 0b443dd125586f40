// What the plan and cascade message tests share: the gateway harness with a runtime session and
// an open conversation "c1", fresh timeline and activity, and notices going to the timeline.
import { afterEach, beforeEach } from "vitest";
import { uninstallNativeDouble } from "../../lib/native/testing";
import { useActivityStore } from "../../stores/activity-store";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { registerSystemNoticeSink } from "../system-notices";
import { startGatewayHarness } from "../test-support";

export function withPlanGateway(): void {
  let undoSink: () => void = () => undefined;
  beforeEach(() => {
    startGatewayHarness();
    useSessionStore.setState({ runtimeSessionId: "rs-1", conversationId: "c1" });
    useConnectionStore.getState().setRuntimeState("ready");
    useTimelineStore.getState().reset();
    useActivityStore.getState().reset();
    undoSink = registerSystemNoticeSink((notice) =>
      useTimelineStore.getState().appendSystemNotice(notice),
    );
  });
  afterEach(() => {
    undoSink();
    uninstallNativeDouble();
  });
}
