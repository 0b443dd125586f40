import { describe, expect, it, vi } from "vitest";
import {
  compareVersions,
  fetchManifestFresh,
  isDateTime,
  isNewer,
  parseUpdateManifest,
  withCacheBreaker,
} from "./manifest";

const SHA = "a".repeat(64);
const valid = {
  version: "0.1.21",
  pub_date: "2026-03-01T12:00:00Z",
  notes: "Faster start. More fixes.",
  platforms: { "linux-x86_64": { url: "https://dl.example/q.deb", sha256: SHA } },
};
const withEntry = (entry: Record<string, unknown>) => ({
  ...valid,
  platforms: { "linux-x86_64": entry },
});

describe("update manifest schema", () => {
  it("accepts a valid manifest and defaults the notes", () => {
    const withoutNotes = Object.fromEntries(
      Object.entries(valid).filter(([key]) => key !== "notes"),
    );
    const parsed = parseUpdateManifest(withoutNotes);
    expect(parsed).toEqual({ ok: true, manifest: { ...valid, notes: "" } });
  });

  it.each([
    ["a version that is not semver", { ...valid, version: "1.2" }, "version must be semver"],
    ["a pre-release with a bad tag", { ...valid, version: "1.2.3-" }, "version must be semver"],
    [
      "an http installer address",
      withEntry({ url: "http://dl.example/q.deb", sha256: SHA }),
      "url must be https",
    ],
    ["an unparseable address", withEntry({ url: "https://", sha256: SHA }), "url must be https"],
    [
      "an upper-case digest",
      withEntry({ url: "https://d/q", sha256: "A".repeat(64) }),
      "sha256 must be 64 hex chars",
    ],
    [
      "a 63-character digest",
      withEntry({ url: "https://d/q", sha256: "a".repeat(63) }),
      "sha256 must be 64 hex chars",
    ],
    [
      "an http updater address",
      withEntry({ url: "https://d/q", sha256: SHA, updater: { url: "http://u", signature: "s" } }),
      "url must be https",
    ],
    [
      "an empty updater signature",
      withEntry({ url: "https://d/q", sha256: SHA, updater: { url: "https://u", signature: "" } }),
      "signature must be a non-empty string",
    ],
    ["notes that are not text", { ...valid, notes: 3 }, "notes must be a string"],
    [
      "platforms that are not an object",
      { ...valid, platforms: [] },
      "platforms must be an object",
    ],
    ["not an object at all", "0.1.21", "manifest must be an object"],
  ])("rejects %s", (_name, value, error) => {
    expect(parseUpdateManifest(value)).toEqual({ ok: false, error });
  });

  it.each([
    ["2024-02-29T10:00Z", true],
    ["2023-02-29T10:00Z", false],
    ["2100-02-29T10:00Z", false],
    ["2000-02-29T23:59:59.123+05:30", true],
    ["2024-04-31T10:00Z", false],
    ["2024-13-01T10:00Z", false],
    ["2024-01-01T24:00Z", false],
    ["2024-01-01T10:00", false],
    ["2024-01-01 10:00Z", false],
    ["2024-01-01T10:00+0530", false],
  ])("date-time %j is %j", (text, valid) => {
    expect(isDateTime(text)).toBe(valid);
  });
});

describe("version comparison", () => {
  it.each([
    ["0.1.21", "0.1.20", 1],
    ["0.1.20-beta", "0.1.20", 0],
    ["0.2.0", "0.1.99", 1],
    ["0.1.10", "0.1.9", 1],
    ["1.0.0", "2.0.0", -1],
    ["garbage", "0.1.20", 0],
    ["0.1.20", "v0.1.19", 0],
  ])("compareVersions(%j, %j) is %d", (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
  });

  it("counts only a strictly greater version as newer", () => {
    expect(isNewer("0.1.21", "0.1.20")).toBe(true);
    expect(isNewer("0.1.20-rc.1", "0.1.20")).toBe(false);
  });
});

describe("fetching the manifest", () => {
  const HOUR = 3_600_000;

  it.each([
    ["https://r.example/latest.json", "https://r.example/latest.json?t=5"],
    [
      "https://r.example/latest.json?channel=beta",
      "https://r.example/latest.json?channel=beta&t=5",
    ],
  ])("adds an hourly cache breaker to %j", (url, expected) => {
    expect(withCacheBreaker(url, 5 * HOUR + HOUR - 1)).toBe(expected);
  });

  it("answers the manifest of a good reply and nothing for any failure", async () => {
    const reply = (body: unknown, status = 200) =>
      vi.fn<typeof fetch>(() =>
        Promise.resolve(
          new Response(typeof body === "string" ? body : JSON.stringify(body), { status }),
        ),
      );
    const fetchOk = reply(valid);
    await expect(
      fetchManifestFresh("https://r/l.json", { fetchImpl: fetchOk, now: () => 2 * HOUR }),
    ).resolves.toEqual(valid);
    const [address, init] = fetchOk.mock.calls[0] ?? [];
    expect(address).toBe("https://r/l.json?t=2");
    expect(init?.signal).toBeInstanceOf(AbortSignal);
    for (const fetchImpl of [
      reply(valid, 404),
      reply("not json"),
      reply({ ...valid, version: "x" }),
      vi.fn<typeof fetch>(() => Promise.reject(new TypeError("network"))),
    ]) {
      await expect(fetchManifestFresh("https://r/l.json", { fetchImpl })).resolves.toBeUndefined();
    }
  });
});
