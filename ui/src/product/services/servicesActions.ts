// The host actions behind the service keys, the payments and the admin
// panel. The typed keys travel in these calls only; nothing here keeps them.
import { invoke } from "../../bridge/bridge";

export interface RequiredKey {
  name: string;
  saved: boolean;
}

// What the host decides the product screen shows of these.
export interface ServicesSummary {
  requiredKeys: RequiredKey[];
  missingKeys: string[];
  paymentBeta: boolean;
  paymentsOffered: boolean;
  // null until the product is live: the payments dialog then only asks to publish.
  webhookUrl: string | null;
  adminOffered: boolean;
}

export type Currency = "usd" | "eur" | "try";
export type Interval = "month" | "year";

export interface PaymentsForm {
  stripeSecret: string;
  webhookSecret: string;
  amount: string;
  currency: Currency;
  interval: Interval;
}

function logged(name: string) {
  return (error: unknown) => {
    console.error(`[lumra] ${name} failed:`, error);
    return null;
  };
}

export function fetchSummary(): Promise<ServicesSummary | null> {
  return invoke<ServicesSummary>("services.summary", {}).catch(logged("services.summary"));
}

// null when the host could not be asked at all.
export function saveKeys(keys: Record<string, string>): Promise<{ saved: string[]; error: string | null } | null> {
  return invoke<{ saved: string[]; error: string | null }>("services.saveKeys", { keys }).catch(
    logged("services.saveKeys"),
  );
}

export function enablePayments(
  form: PaymentsForm,
): Promise<{ ok: boolean; error: string | null; errorKey: string | null } | null> {
  return invoke<{ ok: boolean; error: string | null; errorKey: string | null }>("services.enablePayments", {
    ...form,
  }).catch(logged("services.enablePayments"));
}

export function openAdmin(): Promise<{ outcome: "opened" | "needRun" | "failed"; error: string | null } | null> {
  return invoke<{ outcome: "opened" | "needRun" | "failed"; error: string | null }>("services.openAdmin", {}).catch(
    logged("services.openAdmin"),
  );
}
