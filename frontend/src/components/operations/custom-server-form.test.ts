import { describe, expect, it } from "vitest";
import { CUSTOM_SERVER_DEFAULTS, parseCustomServer } from "./custom-server-form";

const form = (fields: Partial<typeof CUSTOM_SERVER_DEFAULTS>) => ({
  ...CUSTOM_SERVER_DEFAULTS,
  serverId: "mine",
  ...fields,
});

describe("parseCustomServer", () => {
  it.each([
    ["arguments holding a number", { args: '["-y", 1]' }, "Args must be a JSON string array."],
    ["arguments as an object", { args: '{"a":"b"}' }, "Args must be a JSON string array."],
    ["an environment given as a list", { env: '["A=1"]' }, "Env must be a JSON object."],
    ["an environment of null", { env: "null" }, "Env must be a JSON object."],
    ["an environment as a text", { env: '"A=1"' }, "Env must be a JSON object."],
    ["no server id", { serverId: "  " }, "Server id is required."],
    ["no command", { command: "" }, "Command is required."],
  ])("refuses %s", (_name, fields, error) => {
    expect(parseCustomServer(form(fields))).toEqual({ error });
  });

  it("shows the parser's own text for a JSON syntax error", () => {
    const expected = (() => {
      try {
        JSON.parse("[oops");
      } catch (error) {
        return (error as Error).message;
      }
    })();
    expect(parseCustomServer(form({ args: "[oops" }))).toEqual({ error: expected });
  });

  it("turns every environment value into its text and approves the configuration", () => {
    expect(
      parseCustomServer(
        form({
          args: '["-y", "@scope/server"]',
          env: '{"PORT": 1, "DEBUG": true, "NAME": "x", "NONE": null, "OPTS": {"a": 1}}',
        }),
      ),
    ).toEqual({
      config: {
        serverId: "mine",
        command: "npx",
        args: ["-y", "@scope/server"],
        env: { PORT: "1", DEBUG: "true", NAME: "x", NONE: "null", OPTS: '{"a":1}' },
        source: "local",
        trusted: false,
        localApprovalGranted: true,
      },
    });
  });

  it("takes the form's defaults as an empty list and environment", () => {
    expect(parseCustomServer(form({}))).toMatchObject({ config: { args: [], env: {} } });
  });
});
