// The host actions of the preferences and UI-flag stores, each with the change
// it makes so the view can show it before the host's snapshot arrives.
import { storeAction, type FontSize, type Locale, type Theme } from "./store";

export const preferences = {
  setTheme: (theme: Theme) => storeAction("preferences", "setTheme", { theme }, (s) => ({ ...s, theme })),
  setFontSize: (fontSize: FontSize) =>
    storeAction("preferences", "setFontSize", { fontSize }, (s) => ({ ...s, fontSize })),
  setLocale: (locale: Locale) => storeAction("preferences", "setLocale", { locale }, (s) => ({ ...s, locale })),
  setTelemetryConsent: (consent: boolean) =>
    storeAction("preferences", "setTelemetryConsent", { consent }, (s) => ({ ...s, telemetryConsent: consent })),
};

export const uiFlags = {
  setAccountOpen: (open: boolean) =>
    storeAction("uiFlags", "setAccountOpen", { open }, (s) => ({ ...s, accountOpen: open })),
  setDiscoverOpen: (open: boolean) =>
    storeAction("uiFlags", "setDiscoverOpen", { open }, (s) => ({ ...s, discoverOpen: open })),
  openSupport: (seen: string | null = null, anchor = "") =>
    storeAction("uiFlags", "openSupport", { seen, anchor }, (s) => ({
      ...s,
      supportOpen: true,
      supportSeen: seen,
      supportAnchor: anchor,
    })),
  closeSupport: () =>
    storeAction("uiFlags", "closeSupport", {}, (s) => ({ ...s, supportOpen: false, supportSeen: null, supportAnchor: "" })),
};
