// The update panel against a fake backend: the automatic check once per
// run, checks on request, an available release with its notes and download,
// and every failure on the way.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import type { UpdateRelease } from "../platform/records";
import { FakeBackend } from "../test-support/fake-backend";
import { UpdatePanel } from "./update-panel";

const kOffline = "Update check is temporarily unavailable. Try again later.";
const current: UpdateRelease = {
  version: "1.5.4",
  notes: "",
  downloadUrl: "https://download.vaskel.example/vaskel_1.5.4_amd64.deb",
  available: false,
};
const newer: UpdateRelease = {
  version: "1.6.0",
  notes: "Faster matching.\nStems shown in the review.",
  downloadUrl: "https://download.vaskel.example/vaskel_1.6.0_amd64.deb",
  available: true,
};
const kUpToDate = "Používaš aktuálnu verziu.";
const kCannotCheck = "Aktualizácie sa teraz nedajú overiť. Skús to neskôr.";
const kDownloadFailed = "Stiahnutie sa nepodarilo otvoriť.";

let backend: FakeBackend;

beforeEach(() => {
  backend = new FakeBackend();
});

afterEach(() => cleanup());

const panel = () => document.querySelector(".update-panel")!;
const checkButton = () => panel().querySelector<HTMLButtonElement>("button:last-of-type")!;
const message = () => screen.queryByRole("status")?.textContent ?? null;

type Shown = {
  className: string;
  version: string | null;
  news: string | null;
  summary: string | null;
  notes: string | null;
  buttons: (string | null)[];
  message: string | null;
};

// What the panel shows, in document order.
function shown(): Shown {
  return {
    className: panel().className,
    version: panel().querySelector("span")!.textContent,
    news: panel().querySelector("strong")?.textContent ?? null,
    summary: panel().querySelector("summary")?.textContent ?? null,
    notes: panel().querySelector("details p")?.textContent ?? null,
    buttons: [...panel().querySelectorAll("button")].map((b) => b.textContent),
    message: message(),
  };
}

const plain = (version: string, message: string | null = null): Shown => ({
  className: "update-panel",
  version: `Vaskel ${version}`,
  news: null,
  summary: null,
  notes: null,
  buttons: ["Vyhľadať aktualizácie"],
  message,
});

const offering = (release: UpdateRelease, message: string | null = null): Shown => ({
  className: "update-panel available",
  version: `Vaskel ${release.version}`,
  news: "Je dostupná nová verzia.",
  summary: "Čo je nové",
  notes: release.notes,
  buttons: ["Stiahnuť aktualizáciu", "Vyhľadať aktualizácie"],
  message,
});

function answer(outcome: UpdateRelease | string) {
  backend.on("check_for_updates", () => {
    if (typeof outcome === "string") throw outcome;
    return outcome;
  });
}

async function draw() {
  await act(async () => render(<UpdatePanel />));
}

async function askAgain() {
  await act(async () => fireEvent.click(checkButton()));
}

describe("update panel", () => {
  const scenarios: {
    name: string;
    automatic: UpdateRelease | string;
    afterAutomatic: Shown;
    manual: UpdateRelease | string;
    afterManual: Shown;
  }[] = [
    {
      name: "no network: the running version without a message, then the failure on request",
      automatic: kOffline,
      afterAutomatic: plain("1.5.4"),
      manual: kOffline,
      afterManual: plain("1.5.4", kCannotCheck),
    },
    {
      name: "up to date: nothing after the automatic check, the confirmation on request",
      automatic: current,
      afterAutomatic: plain("1.5.4"),
      manual: current,
      afterManual: plain("1.5.4", kUpToDate),
    },
    {
      name: "a newer release: version, notes with their line breaks and the download",
      automatic: newer,
      afterAutomatic: offering(newer),
      manual: newer,
      afterManual: offering(newer),
    },
    {
      name: "a failed check on request keeps the earlier answer and adds the failure",
      automatic: newer,
      afterAutomatic: offering(newer),
      manual: "Update information is not available yet.",
      afterManual: offering(newer, kCannotCheck),
    },
    {
      name: "a later answer that nothing newer exists removes the offer",
      automatic: newer,
      afterAutomatic: offering(newer),
      manual: current,
      afterManual: plain("1.5.4", kUpToDate),
    },
    {
      name: "a release found on request shows without a message",
      automatic: kOffline,
      afterAutomatic: plain("1.5.4"),
      manual: newer,
      afterManual: offering(newer),
    },
  ];
  for (const { name, automatic, afterAutomatic, manual, afterManual } of scenarios) {
    it(name, async () => {
      answer(automatic);
      await draw();
      expect(shown()).toEqual(afterAutomatic);
      answer(manual);
      await askAgain();
      expect(shown()).toEqual(afterManual);
      expect(backend.callsOf("check_for_updates")).toEqual([
        { cmd: "check_for_updates", args: {} },
        { cmd: "check_for_updates", args: {} },
      ]);
    });
  }

  it("checks once per run by itself, also in strict mode, and never again unasked", async () => {
    answer(current);
    const { rerender } = render(
      <StrictMode>
        <UpdatePanel />
      </StrictMode>,
    );
    await act(async () => {});
    rerender(
      <StrictMode>
        <UpdatePanel />
      </StrictMode>,
    );
    await act(async () => {});
    expect(backend.callsOf("check_for_updates")).toHaveLength(1);
  });

  it("disables the check button while a check runs and clears the last message first", async () => {
    answer(kOffline);
    await draw();
    await askAgain();
    expect(message()).toBe(kCannotCheck);
    const check = backend.hold<UpdateRelease>("check_for_updates");
    await askAgain();
    expect(checkButton().disabled).toBe(true);
    expect(checkButton().textContent).toBe("Overujem aktualizácie…");
    expect(message()).toBeNull();
    await act(async () => check.resolve(current));
    expect(checkButton().disabled).toBe(false);
    expect(checkButton().textContent).toBe("Vyhľadať aktualizácie");
    expect(message()).toBe(kUpToDate);
  });

  it("leaves the message alone during the automatic check", async () => {
    const check = backend.hold<UpdateRelease>("check_for_updates");
    await draw();
    expect(checkButton().disabled).toBe(true);
    expect(checkButton().textContent).toBe("Overujem aktualizácie…");
    await act(async () => check.reject(kOffline));
    expect(shown()).toEqual(plain("1.5.4"));
  });

  it("asks the backend for the download without waiting, changing nothing on success", async () => {
    answer(newer);
    await draw();
    const download = backend.hold<null>("open_update_download");
    const downloadButton = screen.getByRole("button", { name: "Stiahnuť aktualizáciu" }) as HTMLButtonElement;
    await act(async () => fireEvent.click(downloadButton));
    expect(backend.callsOf("open_update_download")).toEqual([{ cmd: "open_update_download", args: {} }]);
    // Never disabled: a second press while the first is open asks again.
    expect(downloadButton.disabled).toBe(false);
    await act(async () => fireEvent.click(downloadButton));
    expect(backend.callsOf("open_update_download")).toHaveLength(2);
    await act(async () => download.resolve(null));
    expect(shown()).toEqual(offering(newer));
  });

  it("says so when the download cannot be opened, and stays as it was", async () => {
    answer(newer);
    await draw();
    backend.on("open_update_download", () => {
      throw "Cannot open the update download: no browser";
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Stiahnuť aktualizáciu" })));
    expect(shown()).toEqual(offering(newer, kDownloadFailed));
  });
});
