// The view's only way to the host: one web-channel object. invoke() answers a
// promise of the JSON result (rejected with the host's error string); on()
// listens to host events. A function among a call's arguments becomes a
// channel whose messages reach that function in order.

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
type Handler = (payload: any) => void;

interface HostObject {
  invoke(callId: number, name: string, argsJson: string): void;
  reply: { connect(fn: (callId: number, ok: boolean, payloadJson: string) => void): void };
  hostEvent: { connect(fn: (name: string, payloadJson: string) => void): void };
  channelMessages: { connect(fn: (batchJson: string) => void): void };
}

declare const QWebChannel: new (transport: unknown, ready: (channel: { objects: Record<string, unknown> }) => void) => unknown;
declare const qt: { webChannelTransport: unknown } | undefined;

const pending = new Map<number, { resolve: (value: any) => void; reject: (error: string) => void }>();
const channels = new Map<number, Handler>();
const listeners = new Map<string, Set<Handler>>();
let nextId = 1;

const host: Promise<HostObject> = new Promise((resolve, reject) => {
  if (typeof qt === "undefined" || typeof QWebChannel === "undefined") {
    reject("the host bridge is not available");
    return;
  }
  new QWebChannel(qt.webChannelTransport, (channel) => {
    const object = channel.objects.lumraBridge as HostObject;
    object.reply.connect((callId, ok, payloadJson) => {
      const call = pending.get(callId);
      if (!call) return;
      pending.delete(callId);
      const payload = JSON.parse(payloadJson);
      if (ok) call.resolve(payload);
      else call.reject(payload);
    });
    object.hostEvent.connect((name, payloadJson) => {
      const payload = JSON.parse(payloadJson);
      for (const handler of listeners.get(name) ?? []) handler(payload);
    });
    object.channelMessages.connect((batchJson) => {
      for (const [id, messages] of JSON.parse(batchJson) as [number, Json[]][]) {
        for (const message of messages) channels.get(id)?.(message);
      }
    });
    resolve(object);
  });
});

function encodeArgs(args: Record<string, unknown>): Record<string, unknown> {
  const encoded: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    if (typeof value === "function") {
      const id = nextId++;
      channels.set(id, value as Handler);
      encoded[key] = { __channel__: id };
    } else {
      encoded[key] = value;
    }
  }
  return encoded;
}

export async function invoke<T = any>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const object = await host;
  const callId = nextId++;
  return new Promise<T>((resolve, reject) => {
    pending.set(callId, { resolve, reject });
    object.invoke(callId, name, JSON.stringify(encodeArgs(args)));
  });
}

// Listens to a host event; returns the function that stops listening.
export function on(event: string, handler: Handler): () => void {
  if (!listeners.has(event)) listeners.set(event, new Set());
  listeners.get(event)!.add(handler);
  return () => listeners.get(event)?.delete(handler);
}

// Forgets a channel handler made for an earlier call; later messages are dropped.
export function dropChannel(handler: Handler): void {
  for (const [id, known] of channels) if (known === handler) channels.delete(id);
}

// The seam end-to-end tests use to reach the host exactly as the view does.
declare global {
  interface Window {
    __lumra: { invoke: typeof invoke; on: typeof on; ready: Promise<void> };
  }
}
window.__lumra = { invoke, on, ready: host.then(() => undefined) };
