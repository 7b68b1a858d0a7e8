// What runs on the machine, read from /proc: the tests prove by process ids
// that what Lumra started has ended.
import { readFileSync, readdirSync, readlinkSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";

// Whether the process exists and has not ended (a zombie waiting to be
// collected has ended).
export function running(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const state = stat[stat.lastIndexOf(")") + 2];
    return state !== "Z" && state !== "X";
  } catch {
    return false;
  }
}

// The ids of the running processes named `name` whose working folder is
// `folder` (a canonical path).
export function processesIn(folder, name = "claude") {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, "utf8").trim() !== name) continue;
      if (readlinkSync(`/proc/${entry}/cwd`) !== folder) continue;
    } catch {
      continue; // ended while it was being read
    }
    if (running(Number(entry))) found.push(Number(entry));
  }
  return found;
}

// Waits until none of `pids` runs, at most `limitMs`; answers those still running.
export async function stillRunningAfter(pids, limitMs) {
  const end = Date.now() + limitMs;
  while (pids.some(running) && Date.now() < end) await sleep(20);
  return pids.filter(running);
}

// Waits at most `limitMs` for `read()` to answer something other than
// undefined, an empty list or 0.
export async function eventually(read, what, limitMs = 30000) {
  const end = Date.now() + limitMs;
  while (Date.now() < end) {
    const value = read();
    if (value !== undefined && value !== 0 && !(Array.isArray(value) && value.length === 0)) return value;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The process id a test program wrote into `file`, or undefined while it has not.
export function pidIn(file) {
  try {
    const text = readFileSync(file, "utf8");
    return text.endsWith("\n") ? Number.parseInt(text, 10) || undefined : undefined;
  } catch {
    return undefined;
  }
}

// The running processes below `pid` (its children, theirs and so on), each
// as { pid, command } with the command line's arguments joined by spaces.
export function descendantsOf(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      const command = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0").join(" ").trim();
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(entry), command });
    } catch {
      continue; // ended while it was being read
    }
  }
  const found = [];
  for (let queue = [pid]; queue.length; ) {
    for (const child of children.get(queue.shift()) ?? []) {
      if (!running(child.pid)) continue;
      found.push(child);
      queue.push(child.pid);
    }
  }
  return found;
}
