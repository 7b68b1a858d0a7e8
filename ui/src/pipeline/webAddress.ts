// A reference address is used only when it has the form scheme://rest with no blanks.
const webAddress = /^[a-z][a-z0-9+.-]*:\/\/\S+$/i;

export function isWebAddress(text: string): boolean {
  return webAddress.test(text);
}
