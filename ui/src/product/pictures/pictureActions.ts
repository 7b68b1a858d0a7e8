// The host actions behind marking a picture of the product. The host reads
// the picked file, takes the page's picture and sends the marked one as a
// change; the view only draws on it.
import { invoke } from "../../bridge/bridge";
import type { IterateOutcome } from "../changes/changeActions";

export const markColors = [
  { key: "red", value: "#ff3b30" },
  { key: "blue", value: "#0a84ff" },
  { key: "green", value: "#30d158" },
  { key: "orange", value: "#ff9f0a" },
  { key: "purple", value: "#bf5af0" },
] as const;

export type MarkColor = (typeof markColors)[number]["key"];

// The picked image as a data URL; null when the dialog was cancelled. A
// failure to read it rejects.
export async function pickPicture(): Promise<string | null> {
  const answer = await invoke<{ dataUrl: string } | null>("pictures.pick");
  return answer?.dataUrl ?? null;
}

// A picture of the running product's start page, as a data URL.
export async function capturePage(): Promise<string> {
  const { dataUrl } = await invoke<{ dataUrl: string }>("pictures.capture");
  return dataUrl;
}

// Saves the marked picture in the product folder and sends it as a change
// with one note per colour, in the order the colours were first used.
export async function sendMarkedPicture(
  png: string,
  marks: { color: MarkColor; note: string }[],
): Promise<IterateOutcome> {
  const { outcome } = await invoke<{ outcome: IterateOutcome }>("pictures.send", {
    png,
    colors: marks.map((mark) => mark.color),
    notes: marks.map((mark) => mark.note),
  });
  return outcome;
}
