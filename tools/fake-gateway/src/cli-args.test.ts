import { describe, expect, it } from "vitest";
import { parseCliArgs } from "./cli-args.js";

describe("parseCliArgs", () => {
  it.each([
    [[], { port: 0 }],
    [["--port", "8123"], { port: 8123 }],
    [["--port=0"], { port: 0 }],
    [
      ["--tls-cert", "c.pem", "--tls-key", "k.pem"],
      { port: 0, tls: { certFile: "c.pem", keyFile: "k.pem" } },
    ],
  ])("%j -> %j", (args, expected) => {
    expect(parseCliArgs(args)).toEqual(expected);
  });

  it.each([
    [["--port", "http"], 'invalid port "http"'],
    [["--port", "-1"], "--port"],
    [["--port", "1.5"], 'invalid port "1.5"'],
    [["--port", "65536"], 'invalid port "65536"'],
    [["--tls-cert", "c.pem"], "--tls-cert and --tls-key go together"],
    [["--tls-key", "k.pem"], "--tls-cert and --tls-key go together"],
    [["--verbose"], "--verbose"],
    [["extra"], "extra"],
  ])("rejects %j", (args, message) => {
    expect(() => parseCliArgs(args)).toThrow(message);
  });
});
