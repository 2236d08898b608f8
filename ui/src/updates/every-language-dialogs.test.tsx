// The update panel and the About box in all nine languages: every state
// of the panel and the box over the shell, through the fake backend.
import { act, fireEvent } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { APP_VERSION } from "../app/version";
import type { UpdateRelease } from "../platform/records";
import type { FakeBackend } from "../test-support/fake-backend";
import { type Scene, shown, sweepScene } from "../test-support/language-sweep";

const kNotes = "Faster library scan. Spotify import fixes.";
const newer: UpdateRelease = { version: "1.6.0", notes: kNotes, downloadUrl: "https://vaskel.example/download/1.6.0", available: true };
const current: UpdateRelease = { version: APP_VERSION, notes: "", downloadUrl: "https://vaskel.example/download", available: false };
// The release's own texts: no table holds them.
const releaseData = [kNotes, "1.6.0", APP_VERSION];

async function click(selector: string) {
  const element = await shown(selector);
  await act(async () => fireEvent.click(element));
}

// The panel's own check button, the last of its buttons.
async function checkAgain() {
  await shown(".update-panel");
  const buttons = document.querySelectorAll(".update-panel > button");
  await act(async () => fireEvent.click(buttons[buttons.length - 1]));
}

const answering = (release: UpdateRelease) => (backend: FakeBackend) => void backend.on("check_for_updates", release);

const scenes: Scene[] = [
  {
    name: "the update panel offering a newer release, its notes open",
    backend: answering(newer),
    reach: async () => {
      await shown(".update-panel.available");
      await click(".update-panel summary");
    },
    userData: releaseData,
  },
  {
    name: "the update panel after a check that found this version current",
    backend: answering(current),
    reach: async () => {
      await checkAgain();
      await shown(".update-panel [role=status]");
    },
    userData: releaseData,
  },
  {
    name: "the update panel while a check runs",
    backend: (backend) => {
      answering(current)(backend);
      backend.hold("check_for_updates");
    },
    reach: async () => {
      await shown(".update-panel > button:disabled");
    },
    userData: releaseData,
  },
  {
    name: "the update panel after a failed check",
    backend: (backend) =>
      void backend.on("check_for_updates", () => {
        throw "The update server answered 503";
      }),
    reach: async () => {
      await checkAgain();
      await shown(".update-panel [role=status]");
    },
    userData: releaseData,
  },
  {
    name: "the update panel after a download that could not be opened",
    backend: (backend) =>
      void backend.on("check_for_updates", newer).on("open_update_download", () => {
        throw "The browser could not be started";
      }),
    reach: async () => {
      await shown(".update-panel.available");
      await click(".update-panel > button");
      await shown(".update-panel [role=status]");
    },
    userData: releaseData,
  },
  {
    name: "the About box",
    backend: answering(current),
    reach: async () => {
      await click(".brand-mark");
      await shown(".about-dialog");
    },
    userData: releaseData,
  },
];

describe("the update panel and the About box in every language", () => {
  for (const scene of scenes) {
    it(`show ${scene.name} without Slovak left over`, async () => {
      expect(await sweepScene(scene)).toEqual([]);
    });
  }
});
