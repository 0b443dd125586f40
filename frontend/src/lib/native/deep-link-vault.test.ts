// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";

import { getCurrent, onOpenUrl } from "./deep-link";
import { installNativeDouble, uninstallNativeDouble } from "./testing";
import { openVault } from "./vault";

afterEach(() => uninstallNativeDouble());

describe("deep links", () => {
  it("answers the launch URLs and delivers later ones until unlistened", async () => {
    const double = installNativeDouble();
    double.handle("plugin:deep-link|get_current", () => ["quorvantel://oauth/callback?x=1"]);
    await expect(getCurrent()).resolves.toEqual(["quorvantel://oauth/callback?x=1"]);
    const seen: string[][] = [];
    const unlisten = await onOpenUrl((urls) => seen.push(urls));
    double.emitEvent("deep-link://new-url", ["quorvantel://a", "quorvantel://b"]);
    unlisten();
    double.emitEvent("deep-link://new-url", ["quorvantel://c"]);
    expect(seen).toEqual([["quorvantel://a", "quorvantel://b"]]);
  });
});

describe("vault", () => {
  it("opens, falls back to creating the client, removes a record and saves", async () => {
    const double = installNativeDouble();
    for (const command of ["initialize", "create_client", "remove_store_record", "save"]) {
      double.handle(`plugin:vault|${command}`, () => null);
    }
    double.handle("plugin:vault|load_client", () => {
      throw new Error('no client "c" in vault "vault.stronghold"');
    });
    const vault = await openVault("vault.stronghold", "seed");
    await expect(vault.loadClient("c")).rejects.toBe('no client "c" in vault "vault.stronghold"');
    const client = await vault.createClient("c");
    await client.removeRecord("refreshToken");
    await vault.save();
    expect(double.calls).toEqual([
      {
        cmd: "plugin:vault|initialize",
        args: { snapshotPath: "vault.stronghold", password: "seed" },
      },
      { cmd: "plugin:vault|load_client", args: { snapshotPath: "vault.stronghold", client: "c" } },
      {
        cmd: "plugin:vault|create_client",
        args: { snapshotPath: "vault.stronghold", client: "c" },
      },
      {
        cmd: "plugin:vault|remove_store_record",
        args: { snapshotPath: "vault.stronghold", client: "c", key: "refreshToken" },
      },
      { cmd: "plugin:vault|save", args: { snapshotPath: "vault.stronghold" } },
    ]);
  });
});
