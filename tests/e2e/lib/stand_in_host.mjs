// A stand-in for the Lumra host inside a plain headless chromium page, for
// tests that mount view components alone: the page's web-channel object
// answers every call from the test's tables, records it, and pushes store
// snapshots the way the host does. Pass installHost to page.evaluate before
// the view's code runs.

// `stores` answers "store.snapshot"; `fixed[name]` is the answer of the call
// `name` (every other call answers null). In the page, `window.__host` then
// has: `calls` ([name, args] in order), `events` (for the test's own use),
// `answers[name]` (a function of the arguments that replaces the answer of a
// call), `hold(name)` (keeps the next such call open until the test settles
// it through `held[name]`), `setStore(name, state)`, `emit(name, payload)`
// (a host event) and `message(handle, payload)` (a message on the channel a
// call's function argument became: its {"__channel__": id} handle). A button "#outside"
// stands outside the view, for tests of focus and outside presses.
export function installHost(stores, fixed = {}) {
  const host = { calls: [], events: [], stores, answers: {}, held: {} };
  let reply;
  let hostEvent;
  let channelMessages;
  host.hold = (name) => {
    host.answers[name] = () => new Promise((resolve, reject) => (host.held[name] = { resolve, reject }));
  };
  // Events share the replies' queue, so a snapshot asked for earlier never
  // arrives after a later change, as on the real channel.
  host.setStore = (name, state) => {
    host.stores[name] = state;
    setTimeout(() => hostEvent("store", JSON.stringify({ name, state })));
  };
  host.emit = (name, payload) => setTimeout(() => hostEvent(name, JSON.stringify(payload)));
  host.message = (handle, payload) =>
    setTimeout(() => channelMessages(JSON.stringify([[handle.__channel__, [payload]]])));
  const answer = (name, args) => {
    if (name in host.answers) return host.answers[name](args);
    if (name === "store.snapshot") {
      return args.name in host.stores ? host.stores[args.name] : Promise.reject(`no store ${args.name}`);
    }
    return name in fixed ? fixed[name] : null;
  };
  window.__host = host;
  window.qt = { webChannelTransport: {} };
  window.QWebChannel = function (transport, ready) {
    const bridge = {
      invoke(callId, name, argsJson) {
        const args = JSON.parse(argsJson);
        host.calls.push([name, args]);
        const settle = (ok) => (value) => setTimeout(() => reply(callId, ok, JSON.stringify(value ?? null)));
        Promise.resolve()
          .then(() => answer(name, args))
          .then(settle(true), (error) => settle(false)(String(error)));
      },
      reply: { connect: (fn) => (reply = fn) },
      hostEvent: { connect: (fn) => (hostEvent = fn) },
      channelMessages: { connect: (fn) => (channelMessages = fn) },
    };
    ready({ objects: { lumraBridge: bridge } });
  };
  const outside = document.createElement("button");
  outside.id = "outside";
  outside.textContent = "outside";
  document.body.appendChild(outside);
}
