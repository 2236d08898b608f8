import { beforeEach, describe, expect, it } from "vitest";

import { Channel, invoke, listen, useTransport } from "./bridge";

// A backend that records what the page sends and answers when told to.
class FakeBackend {
  sent: any[] = [];
  failure: Error | null = null;
  private receive: (text: string) => void = () => {};

  constructor() {
    useTransport((receive) => {
      this.receive = receive;
      return async (text) => {
        if (this.failure) throw this.failure;
        this.sent.push(JSON.parse(text));
      };
    });
  }

  down(message: object) {
    this.receive(JSON.stringify(message));
  }

  last() {
    return this.sent[this.sent.length - 1];
  }
}

let backend: FakeBackend;
beforeEach(() => {
  backend = new FakeBackend();
});

async function sentCall() {
  await Promise.resolve();
  return backend.last();
}

describe("invoke", () => {
  it("sends the command with its arguments and resolves with the answer", async () => {
    const answer = invoke<{ name: string }>("inspect_engine_media", { root: "/media/usb" });
    const call = await sentCall();
    expect(call).toEqual({ id: call.id, cmd: "inspect_engine_media", args: { root: "/media/usb" } });
    backend.down({ kind: "reply", id: call.id, ok: true, value: { name: "USB" } });
    await expect(answer).resolves.toEqual({ name: "USB" });
  });

  it("resolves with null for an answer without a value", async () => {
    const answer = invoke("pick_engine_media", { language: "sk" });
    const call = await sentCall();
    backend.down({ kind: "reply", id: call.id, ok: true, value: null });
    await expect(answer).resolves.toBeNull();
  });

  it("sends an empty argument object when none is given", async () => {
    void invoke("detect_engine_media");
    expect((await sentCall()).args).toEqual({});
  });

  it("rejects with the error message as a plain string", async () => {
    const answer = invoke("create_backup_archive");
    const call = await sentCall();
    backend.down({ kind: "reply", id: call.id, ok: false, error: "Cannot write the backup archive." });
    await expect(answer).rejects.toBe("Cannot write the backup archive.");
  });

  it("matches answers to their calls when they come back in another order", async () => {
    const first = invoke("a");
    const firstCall = await sentCall();
    const second = invoke("b");
    const secondCall = await sentCall();
    expect(secondCall.id).not.toBe(firstCall.id);
    backend.down({ kind: "reply", id: secondCall.id, ok: true, value: 2 });
    backend.down({ kind: "reply", id: firstCall.id, ok: true, value: 1 });
    await expect(first).resolves.toBe(1);
    await expect(second).resolves.toBe(2);
  });

  it("ignores a reply to no pending call and a second reply to one", async () => {
    const answer = invoke("a");
    const call = await sentCall();
    backend.down({ kind: "reply", id: 9999, ok: true, value: "stray" });
    backend.down({ kind: "reply", id: call.id, ok: true, value: "first" });
    backend.down({ kind: "reply", id: call.id, ok: false, error: "second" });
    await expect(answer).resolves.toBe("first");
  });

  it("rejects with the transport's failure as a string", async () => {
    backend.failure = new Error("connection lost");
    await expect(invoke("a")).rejects.toBe("Error: connection lost");
  });
});

describe("Channel", () => {
  it("travels as a reference and gets its messages in order until the answer", async () => {
    const received: unknown[] = [];
    const progress = new Channel<{ completed: number }>((message) => received.push(message));
    const answer = invoke("preview_playlist_import", { root: "/r", onProgress: progress });
    const call = await sentCall();
    expect(call.args.onProgress).toEqual({ __vaskelChannel: progress.id });
    for (const completed of [1, 2, 3]) {
      backend.down({ kind: "channel", channel: progress.id, message: { completed } });
    }
    backend.down({ kind: "reply", id: call.id, ok: true, value: "done" });
    backend.down({ kind: "channel", channel: progress.id, message: { completed: 4 } });
    await expect(answer).resolves.toBe("done");
    expect(received).toEqual([{ completed: 1 }, { completed: 2 }, { completed: 3 }]);
  });

  it("is found inside nested arguments, and ids differ per channel", async () => {
    const one = new Channel(() => {});
    const two = new Channel(() => {});
    expect(one.id).not.toBe(two.id);
    void invoke("x", { nested: [{ channel: one }] });
    expect((await sentCall()).args.nested[0].channel).toEqual({ __vaskelChannel: one.id });
  });

  it("is dropped when its call cannot be sent", async () => {
    const received: unknown[] = [];
    const channel = new Channel((message) => received.push(message));
    backend.failure = new Error("gone");
    await expect(invoke("x", { onProgress: channel })).rejects.toBe("Error: gone");
    backend.down({ kind: "channel", channel: channel.id, message: 1 });
    expect(received).toEqual([]);
  });
});

describe("listen", () => {
  it("delivers the event with its payload until unsubscribed", async () => {
    const seen: unknown[] = [];
    const stop = await listen<{ loaded: number }>("vaskel://spotify-progress", (e) => seen.push(e));
    backend.down({ kind: "event", event: "vaskel://spotify-progress", payload: { loaded: 5 } });
    backend.down({ kind: "event", event: "vaskel://other", payload: { loaded: 6 } });
    stop();
    backend.down({ kind: "event", event: "vaskel://spotify-progress", payload: { loaded: 7 } });
    expect(seen).toEqual([{ event: "vaskel://spotify-progress", payload: { loaded: 5 } }]);
  });

  it("calls every handler of the event", async () => {
    const seen: string[] = [];
    await listen("e", () => seen.push("first"));
    await listen("e", () => seen.push("second"));
    backend.down({ kind: "event", event: "e", payload: null });
    expect(seen).toEqual(["first", "second"]);
  });
});
