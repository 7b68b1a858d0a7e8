// Whether preparing the last picture failed. The line shows below the
// preview block while the marking's own entry sits in the product tab, so the
// two share it here.
import { useEffect, useState } from "preact/hooks";

let failed = false;
const listeners = new Set<(value: boolean) => void>();

export function setPictureFailed(value: boolean): void {
  failed = value;
  for (const listener of listeners) listener(value);
}

export function usePictureFailed(): boolean {
  const [value, setValue] = useState(failed);
  useEffect(() => {
    listeners.add(setValue);
    setValue(failed);
    return () => void listeners.delete(setValue);
  }, []);
  return value;
}
