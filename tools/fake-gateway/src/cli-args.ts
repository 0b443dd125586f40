import { parseArgs } from "node:util";

export const USAGE =
  "usage: fake-gateway [--port N] [--tls-cert FILE --tls-key FILE] [--demo-agent]";

export interface CliOptions {
  port: number;
  /** The scripted agent greets new sessions and answers chat turns. */
  demoAgent?: boolean;
  tls?: { certFile: string; keyFile: string };
}

/** Arguments the CLI cannot run with; reported with the usage line. */
export class UsageError extends Error {}

export function parseCliArgs(args: string[]): CliOptions {
  let values: { port?: string; "tls-cert"?: string; "tls-key"?: string; "demo-agent"?: boolean };
  try {
    ({ values } = parseArgs({
      args,
      options: {
        port: { type: "string" },
        "tls-cert": { type: "string" },
        "tls-key": { type: "string" },
        "demo-agent": { type: "boolean" },
      },
    }));
  } catch (error) {
    throw new UsageError((error as Error).message);
  }
  const port = parsePort(values.port ?? "0");
  const demo = values["demo-agent"] === true ? { demoAgent: true } : {};
  const certFile = values["tls-cert"];
  const keyFile = values["tls-key"];
  if (certFile === undefined && keyFile === undefined) return { port, ...demo };
  if (certFile === undefined || keyFile === undefined) {
    throw new UsageError("--tls-cert and --tls-key go together");
  }
  return { port, ...demo, tls: { certFile, keyFile } };
}

function parsePort(text: string): number {
  const port = Number(text);
  if (!/^\d+$/.test(text) || port > 65535) throw new UsageError(`invalid port "${text}"`);
  return port;
}
