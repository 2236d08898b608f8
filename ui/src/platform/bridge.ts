// The page's only way to the backend: calls a command by name with its
// arguments, listens to application events, and carries per-call channels.
//
// Up, one message per call: {"id": n, "cmd": "...", "args": {...}}.
// Down, one ordered stream: {"kind": "reply", "id", "ok", "value" | "error"},
// {"kind": "channel", "channel", "message"}, {"kind": "event", "event",
// "payload"}. Two transports carry it: the desktop shell's WebKit message
// handler, and HTTP to the page's own origin when the loopback test bridge
// serves it in a browser.

type DownMessage =
  | { kind: "reply"; id: number; ok: boolean; value?: unknown; error?: unknown }
  | { kind: "channel"; channel: string; message: unknown }
  | { kind: "event"; event: string; payload: unknown };

export type AppEvent<T> = { event: string; payload: T };
type EventHandler = (event: AppEvent<any>) => void;

// Sends the text of one up message; rejects when it cannot be sent.
export type Send = (text: string) => Promise<unknown>;
// Connects to the backend: takes the function that receives the text of
// every down message and gives the function that sends up messages.
export type Transport = (receive: (text: string) => void) => Send;

type PendingCall = {
  resolve: (value: any) => void;
  reject: (message: string) => void;
  channels: string[];
};

// Ids of calls and channels are unique within one load of the page, and
// start at random so that a late answer to a page that was reloaded
// matches no call of the new one (the nonce does the same for channels).
const nonce = crypto.getRandomValues(new Uint32Array(2)).join(".");
let sequence = crypto.getRandomValues(new Uint32Array(1))[0] * 1024;
const pendingCalls = new Map<number, PendingCall>();
const openChannels = new Map<string, Channel<any>>();
const eventHandlers = new Map<string, Set<EventHandler>>();
let send: Send | null = null;

// A per-call channel: pass it inside a command's arguments; its messages
// reach `onmessage` in the order sent, each once, until the call answers.
export class Channel<T> {
  readonly id = `${nonce}:${++sequence}`;

  constructor(public onmessage: (message: T) => void) {
    openChannels.set(this.id, this);
  }

  toJSON() {
    return { __vaskelChannel: this.id };
  }
}

function receive(text: string) {
  const message = JSON.parse(text) as DownMessage;
  switch (message.kind) {
    case "channel":
      openChannels.get(message.channel)?.onmessage(message.message);
      return;
    case "event":
      eventHandlers.get(message.event)?.forEach((handler) =>
        handler({ event: message.event, payload: message.payload }),
      );
      return;
    case "reply": {
      const call = pendingCalls.get(message.id);
      if (!call) return;
      pendingCalls.delete(message.id);
      call.channels.forEach((id) => openChannels.delete(id));
      if (message.ok) call.resolve(message.value ?? null);
      else call.reject(String(message.error));
    }
  }
}

// The desktop shell: WebKit's script message handler up, and the shell
// calling window.__vaskelReceive with each message's text down. The
// receiver cannot be replaced by other script of the page.
export const webkitTransport: Transport = (receiveText) => {
  const handler = (globalThis as any).webkit.messageHandlers.vaskel;
  Object.defineProperty(globalThis, "__vaskelReceive", { value: receiveText });
  return async (text) => handler.postMessage(text);
};

// The loopback test bridge: Server-Sent Events down, POST up. Replies come
// down the event stream too, so none can overtake a channel message. A
// long message comes as the body of a request of its own, which the
// browser reads several times faster than one event of the stream; the
// stream's "long" event gives its number in its place, and every message
// is taken in the order of the stream, a long one once its body is read.
export const httpTransport: Transport = (receiveText) => {
  const events = new EventSource("/__ipc/stream");
  const client = new Promise<string>((resolve) =>
    events.addEventListener("hello", (e) => resolve(JSON.parse((e as MessageEvent).data).client)),
  );
  let taken = Promise.resolve();
  const inOrder = (text: Promise<string>) => {
    taken = taken.then(() => text).then(receiveText).catch(reportError);
  };
  events.onmessage = (e) => inOrder(Promise.resolve(e.data));
  events.addEventListener("long", (e) => {
    const number = (e as MessageEvent).data;
    inOrder(
      client
        .then((id) => fetch(`/__ipc/message/${number}`, { headers: { "X-Vaskel-Client": id } }))
        .then((response) => {
          if (!response.ok) throw new Error(`The test bridge did not give message ${number} (${response.status}).`);
          return response.text();
        }),
    );
  });
  return async (text) => {
    const response = await fetch("/__ipc/call", {
      method: "POST",
      body: text,
      headers: { "X-Vaskel-Client": await client },
    });
    if (!response.ok) throw new Error(`The test bridge refused the call (${response.status}).`);
  };
};

function defaultTransport(): Transport {
  return (globalThis as any).webkit?.messageHandlers?.vaskel ? webkitTransport : httpTransport;
}

function connection(): Send {
  send ??= defaultTransport()(receive);
  return send;
}

// Replaces the transport and forgets every call, channel and listener: for
// tests, which give a fake backend.
export function useTransport(transport: Transport) {
  pendingCalls.clear();
  openChannels.clear();
  eventHandlers.clear();
  send = transport(receive);
}

// Calls a command: resolves with its answer (null for none and for a
// cancelled dialog), or rejects with its error message as a plain string.
export function invoke<T>(command: string, args: object = {}): Promise<T> {
  const id = ++sequence;
  const channels: string[] = [];
  // The replacer sees what Channel.toJSON gave, so it finds every channel.
  const text = JSON.stringify({ id, cmd: command, args }, (_key, value) => {
    if (typeof value?.__vaskelChannel === "string") channels.push(value.__vaskelChannel);
    return value;
  });
  return new Promise<T>((resolve, reject) => {
    pendingCalls.set(id, { resolve, reject, channels });
    connection()(text).catch((error) => {
      pendingCalls.delete(id);
      channels.forEach((channel) => openChannels.delete(channel));
      reject(String(error));
    });
  });
}

// Subscribes `handler` to an application event; resolves with the function
// that ends the subscription.
export async function listen<T>(
  event: string,
  handler: (event: AppEvent<T>) => void,
): Promise<() => void> {
  connection();
  const handlers = eventHandlers.get(event) ?? new Set<EventHandler>();
  eventHandlers.set(event, handlers.add(handler));
  return () => void handlers.delete(handler);
}
