/** A hello frame the fake gateway accepts, as the desktop runtime writes it. */
export const validHello = {
  type: "hello",
  role: "desktop_app",
  token: "access-1",
  deviceId: "device-1",
  platform: "linux",
  clientVersion: "1.2.3",
  capabilities: ["chat"],
  metadata: { runtimeCapabilities: ["workspace_files"] },
  timestamp: "2024-05-01T09:05:07+00:00",
};
