// The specification as the user reads it: the structured JSON blocks that
// end it are for the pipeline, not for people.

const specBlockMembers = new Set([
  "backend",
  "entities",
  "storage",
  "payments",
  "archetype",
  "pwa",
  "multiplayer",
  "auth",
  "admin",
  "adminEmail",
  "feasibility",
  "feasibilityNote",
  "plan",
]);

// A fence is three back-quotes, an optional "json" tag, the content, three back-quotes.
const fence = /```(?:json)?([\s\S]*?)```/g;

function isStructuredBlock(content: string): boolean {
  let value: unknown;
  try {
    value = JSON.parse(content);
  } catch {
    return false;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const members = Object.keys(value);
  const record = value as Record<string, unknown>;
  const specBlock = members.every((name) => specBlockMembers.has(name)) && typeof record.backend === "boolean";
  const featureBlock = members.length === 1 && Array.isArray(record.features);
  return specBlock || featureBlock;
}

export function specForDisplay(spec: string): string {
  return spec.replace(fence, (block, content: string) => (isStructuredBlock(content) ? "" : block)).trim();
}
