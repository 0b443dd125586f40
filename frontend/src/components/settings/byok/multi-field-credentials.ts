// The forms of the four providers whose credential has several fields: each field's label,
// kind and placeholder, which are secret (emptied after every save attempt) and which are
// required, and the credential built from the trimmed fields.
import {
  AZURE_DEFAULT_API_VERSION,
  type MultiFieldByokConfig,
  type MultiFieldByokProvider,
} from "@quorvantel/shared";

export interface CredentialField {
  name: string;
  label: string;
  kind: "text" | "password" | "url";
  /** The placeholder; a secret field shows the stored preview instead once a key exists. */
  placeholder: string;
  initial?: string;
  required: boolean;
}

const text = (
  name: string,
  label: string,
  placeholder: string,
  required = true,
  initial?: string,
) =>
  ({
    name,
    label,
    kind: "text",
    placeholder,
    required,
    ...(initial !== undefined && { initial }),
  }) as const;
const secret = (name: string, label: string, placeholder: string, required = true) =>
  ({ name, label, kind: "password", placeholder, required }) as const;

export const CREDENTIAL_FIELDS: Record<MultiFieldByokProvider, readonly CredentialField[]> = {
  "azure-openai": [
    text("resource", "Resource name", "mycompany-prod"),
    text("deployment", "Deployment", "gpt-5-5"),
    text("apiVersion", "API version", AZURE_DEFAULT_API_VERSION, false, AZURE_DEFAULT_API_VERSION),
    secret("apiKey", "API key", "Azure OpenAI api-key"),
  ],
  bedrock: [
    text("region", "Region", "us-east-1", true, "us-east-1"),
    text("accessKeyId", "Access key ID", "AKIA…"),
    secret("secretAccessKey", "Secret access key", "AWS secret access key"),
    secret("sessionToken", "Session token (optional)", "STS session token (optional)", false),
  ],
  "cloudflare-workers-ai": [
    text("accountId", "Account ID", "Cloudflare account ID"),
    secret("token", "API token", "Cloudflare API token"),
  ],
  "hf-inference-endpoints": [
    {
      name: "endpointUrl",
      label: "Endpoint URL",
      kind: "url",
      placeholder: "https://my-endpoint.us-east-1.aws.endpoints.huggingface.cloud",
      required: true,
    },
    secret("token", "API token", "HF API token"),
  ],
};

/** The fields a form starts with. */
export function initialCredentialValues(provider: MultiFieldByokProvider): Record<string, string> {
  return Object.fromEntries(
    CREDENTIAL_FIELDS[provider].map((field) => [field.name, field.initial ?? ""]),
  );
}

/** The fields after a save attempt, successful or not: every secret emptied. */
export function withoutSecrets(
  provider: MultiFieldByokProvider,
  values: Record<string, string>,
): Record<string, string> {
  const kept = { ...values };
  for (const field of CREDENTIAL_FIELDS[provider]) {
    if (field.kind === "password") kept[field.name] = "";
  }
  return kept;
}

export function credentialComplete(
  provider: MultiFieldByokProvider,
  values: Record<string, string>,
): boolean {
  return CREDENTIAL_FIELDS[provider].every(
    (field) => !field.required || (values[field.name] ?? "").trim() !== "",
  );
}

/** The credential from the trimmed fields; Azure's blank API version is the default one. */
export function buildCredential(
  provider: MultiFieldByokProvider,
  values: Record<string, string>,
): MultiFieldByokConfig {
  const value = (name: string) => (values[name] ?? "").trim();
  switch (provider) {
    case "azure-openai":
      return {
        providerId: provider,
        resource: value("resource"),
        deployment: value("deployment"),
        apiVersion: value("apiVersion") === "" ? AZURE_DEFAULT_API_VERSION : value("apiVersion"),
        apiKey: value("apiKey"),
      };
    case "bedrock":
      return {
        providerId: provider,
        region: value("region"),
        accessKeyId: value("accessKeyId"),
        secretAccessKey: value("secretAccessKey"),
        ...(value("sessionToken") !== "" && { sessionToken: value("sessionToken") }),
      };
    case "cloudflare-workers-ai":
      return { providerId: provider, accountId: value("accountId"), token: value("token") };
    case "hf-inference-endpoints":
      return { providerId: provider, endpointUrl: value("endpointUrl"), token: value("token") };
  }
}
