import { afterEach, describe, expect, it } from "vitest";
import { openStore } from "./store";
import { installStoreDouble } from "./store-testing";
import { installNativeDouble, uninstallNativeDouble } from "./testing";

afterEach(() => uninstallNativeDouble());

describe("store files", () => {
  it("shares one handle per file and saves whole contents", async () => {
    const files = installStoreDouble(installNativeDouble(), { "prefs.json": { keep: 1 } });
    const prefs = await openStore("prefs.json");
    expect(await openStore("prefs.json")).toBe(prefs);
    prefs.set("a", [1, 2]);
    prefs.delete("missing");
    await prefs.save();
    expect(files.saves).toEqual([{ path: "prefs.json", contents: { keep: 1, a: [1, 2] } }]);
  });

  it("keeps one save in flight and collapses the rest into one save of the latest contents", async () => {
    const double = installNativeDouble();
    const files = installStoreDouble(double);
    const release: (() => void)[] = [];
    double.handle("plugin:store|save", (args) => {
      files.saves.push({
        path: String(args.path),
        contents: args.contents as Record<string, unknown>,
      });
      return new Promise<null>((resolve) => release.push(() => resolve(null)));
    });
    const prefs = await openStore("prefs.json");
    prefs.set("n", 1);
    const first = prefs.save();
    prefs.set("n", 2);
    const second = prefs.save();
    prefs.set("n", 3);
    const third = prefs.save();
    expect(third).toBe(second);
    await Promise.resolve();
    expect(files.saves.map((s) => s.contents.n)).toEqual([1]);
    release.shift()?.();
    await first;
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(files.saves.map((s) => s.contents.n)).toEqual([1, 3]);
    release.shift()?.();
    await second;
  });

  it("never saves over a file it could not read, and tries the load again later", async () => {
    const files = installStoreDouble(installNativeDouble(), { "prefs.json": { history: [1] } });
    files.failLoad = "prefs.json";
    await expect(openStore("prefs.json")).rejects.toBe("failed to read prefs.json");
    files.failLoad = undefined;
    const prefs = await openStore("prefs.json");
    expect(prefs.get("history")).toEqual([1]);
  });

  it("rejects a save that fails, and the next save still runs", async () => {
    const files = installStoreDouble(installNativeDouble());
    const prefs = await openStore("prefs.json");
    files.failSave = "prefs.json";
    await expect(prefs.save()).rejects.toBe("failed to write prefs.json");
    files.failSave = undefined;
    prefs.set("x", true);
    await prefs.save();
    expect(files.files.get("prefs.json")).toEqual({ x: true });
  });
});
