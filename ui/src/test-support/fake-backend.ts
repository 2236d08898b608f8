// A backend for the page's unit tests, injected into the bridge as its
// transport: it records every call, answers from handlers the test gives
// (a value, a thrown message, or a promise the test settles), and emits
// application events. Commands without a handler fail as the shell's
// dispatcher does.
import { useTransport } from "../platform/bridge";

type Handler = (args: any) => unknown;
export type Call = { cmd: string; args: any };

export type Deferred<T> = {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
};

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export class FakeBackend {
  readonly calls: Call[] = [];
  private readonly handlers = new Map<string, Handler>();
  private receive: (text: string) => void = () => {};

  constructor() {
    useTransport((receive) => {
      this.receive = receive;
      return async (text) => {
        const up = JSON.parse(text) as { id: number; cmd: string; args: unknown };
        this.calls.push({ cmd: up.cmd, args: up.args });
        void this.answer(up);
      };
    });
  }

  // Answers `cmd` with what `handler` returns or throws, or with a value.
  on(cmd: string, handler: Handler | unknown): this {
    this.handlers.set(cmd, typeof handler === "function" ? (handler as Handler) : () => handler);
    return this;
  }

  // Holds the answers of `cmd` until the test settles the returned promise.
  hold<T>(cmd: string): Deferred<T> {
    const answer = deferred<T>();
    this.on(cmd, () => answer.promise);
    return answer;
  }

  callsOf(cmd: string): Call[] {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  // Sends `message` on the per-call channel that a call's arguments carry
  // (the channel as it travels: {"__vaskelChannel": id}).
  sendOnChannel(channel: { __vaskelChannel: string }, message: unknown) {
    this.receive(JSON.stringify({ kind: "channel", channel: channel.__vaskelChannel, message }));
  }

  emit(event: string, payload: unknown) {
    this.receive(JSON.stringify({ kind: "event", event, payload }));
  }

  private async answer(up: { id: number; cmd: string; args: unknown }) {
    const handler = this.handlers.get(up.cmd);
    try {
      if (!handler) throw `Command ${up.cmd} not found`;
      const value = await handler(up.args);
      this.receive(JSON.stringify({ kind: "reply", id: up.id, ok: true, value: value ?? null }));
    } catch (error) {
      this.receive(JSON.stringify({ kind: "reply", id: up.id, ok: false, error: String(error) }));
    }
  }
}
