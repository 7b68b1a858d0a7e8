// The "webEdit" store as the host serves it: the product tab's line about
// showing the product in the browser and the notes sent from there, and
// whether the product opens by itself once its preview runs.

export interface WebEditState {
  // An i18n key, or null.
  line: string | null;
  openPending: boolean;
}

export const webEditDefaults: WebEditState = { line: null, openPending: false };
