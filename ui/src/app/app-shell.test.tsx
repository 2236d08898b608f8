import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { errorMessages } from "../errors/error-messages";
import { FakeBackend } from "../test-support/fake-backend";
import { AppShell } from "./app-shell";

let backend: FakeBackend;

beforeEach(() => {
  localStorage.clear();
  backend = new FakeBackend().on("get_installation_language", null).on("detect_engine_media", []);
});

afterEach(() => cleanup());

const lang = () => document.documentElement.getAttribute("lang");
const stored = () => localStorage.getItem("vaskel-language");
const topBar = () => document.querySelector(".topbar");
const switcher = () => document.querySelector<HTMLSelectElement>(".language-switcher select")!;

async function boot(ui = <AppShell />) {
  const rendered = render(ui);
  await waitFor(() => expect(topBar()).not.toBeNull());
  return rendered;
}

function choose(code: string) {
  fireEvent.change(switcher(), { target: { value: code } });
}

describe("boot", () => {
  const cases: {
    name: string;
    stored: string | null;
    installation: string | null | Error;
    language: string;
    storedAfter: string | null;
    asked: boolean;
  }[] = [
    { name: "takes and stores the installation language", stored: null, installation: "de", language: "de-DE", storedAfter: "de", asked: true },
    { name: "asks when the stored value is empty", stored: "", installation: "hu", language: "hu-HU", storedAfter: "hu", asked: true },
    { name: "keeps the stored language without asking", stored: "fr", installation: "de", language: "fr-FR", storedAfter: "fr", asked: false },
    { name: "does not ask with an unsupported stored value", stored: "DE", installation: "de", language: "en-US", storedAfter: "DE", asked: false },
    { name: "keeps the initial language without an answer", stored: null, installation: null, language: "en-US", storedAfter: null, asked: true },
    { name: "keeps the initial language for an unknown code", stored: null, installation: "pt", language: "en-US", storedAfter: null, asked: true },
    { name: "keeps the initial language when the question fails", stored: null, installation: new Error("x"), language: "en-US", storedAfter: null, asked: true },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      if (c.stored !== null) localStorage.setItem("vaskel-language", c.stored);
      backend.on("get_installation_language", () => {
        if (c.installation instanceof Error) throw c.installation.message;
        return c.installation;
      });
      await boot();
      expect(lang()).toBe(c.language);
      expect(stored()).toBe(c.storedAfter);
      expect(backend.callsOf("get_installation_language")).toHaveLength(c.asked ? 1 : 0);
    });
  }

  it("shows only the boot screen until the language is settled, then detects the drives", async () => {
    const installation = backend.hold<string | null>("get_installation_language");
    render(<AppShell />);
    await act(async () => {});
    expect(document.querySelector("main.app-shell.boot-shell .spin")).not.toBeNull();
    expect(topBar()).toBeNull();
    expect(backend.callsOf("detect_engine_media")).toHaveLength(0);
    await act(async () => installation.resolve("cs"));
    expect(topBar()).not.toBeNull();
    expect(lang()).toBe("cs-CZ");
    expect(backend.callsOf("detect_engine_media")).toEqual([{ cmd: "detect_engine_media", args: {} }]);
  });

  it("stores nothing when the shell is gone before the answer", async () => {
    const installation = backend.hold<string | null>("get_installation_language");
    const { unmount } = render(<AppShell />);
    await act(async () => {});
    unmount();
    await act(async () => installation.resolve("de"));
    expect(stored()).toBeNull();
  });
});

describe("the shell", () => {
  beforeEach(() => localStorage.setItem("vaskel-language", "sk"));

  it("draws the top bar and the footer in Slovak", async () => {
    await boot();
    expect(lang()).toBe("sk-SK");
    expect(screen.getByRole("button", { name: "O aplikácii Vaskel" }).getAttribute("title")).toBe("O aplikácii Vaskel");
    expect(screen.getByText("Ušetrí čas na jeden drink. Pokojne nealko. · Engine OS 5.0.0")).toBeTruthy();
    expect(screen.getByRole("combobox", { name: "Jazyk" })).toBe(switcher());
    expect([...switcher().options].map((option) => `${option.value} ${option.text}`)).toEqual([
      "sk Slovenčina", "en English", "de Deutsch", "fr Français", "it Italiano",
      "es Español", "pl Polski", "cs Čeština", "hu Magyar",
    ]);
    expect(document.querySelector(".mode-badge")!.className).toBe("mode-badge");
    expect(document.querySelector(".mode-badge")!.textContent).toBe("SAFE SCAN");
    const footer = document.querySelector("footer")!;
    expect(footer.firstElementChild!.textContent).toBe("Počas operácie USB disk neodpájaj a nemaj otvorený Engine DJ.");
    expect(footer.lastElementChild!.textContent).toBe("Vaskel v1.5.4");
  });

  it("switches the language, stores it, and shows Slovak again when it comes back", async () => {
    await boot();
    act(() => choose("en"));
    expect(stored()).toBe("en");
    expect(lang()).toBe("en-US");
    expect(screen.getByText("Save enough time for a drink. Alcohol-free is fine. · Engine OS 5.0.0")).toBeTruthy();
    expect(screen.getByRole("combobox", { name: "Language" })).toBe(switcher());
    expect(document.querySelector(".language-switcher")!.getAttribute("title")).toBe("Language");
    expect(screen.getByRole("button", { name: "About Vaskel" })).toBeTruthy();
    expect(document.querySelector("footer")!.lastElementChild!.textContent).toBe("Vaskel v1.5.4");

    act(() => choose("de"));
    expect(stored()).toBe("de");
    expect(document.querySelector(".mode-badge")!.textContent).toBe("SICHERER SCAN");
    expect(screen.getByText("Während eines Vorgangs das USB-Laufwerk nicht trennen und Engine DJ geschlossen halten.")).toBeTruthy();
    expect(screen.getByRole("combobox", { name: "Sprache" })).toBe(switcher());

    act(() => choose("sk"));
    expect(stored()).toBe("sk");
    expect(lang()).toBe("sk-SK");
    expect(document.querySelector(".mode-badge")!.textContent).toBe("SAFE SCAN");
    expect(screen.getByRole("combobox", { name: "Jazyk" })).toBe(switcher());
    expect(screen.getByText("Počas operácie USB disk neodpájaj a nemaj otvorený Engine DJ.")).toBeTruthy();
  });

  it("shows the busy line while the drives are detected", async () => {
    const detection = backend.hold<unknown[]>("detect_engine_media");
    await boot();
    expect(screen.getByRole("status").textContent).toBe("Hľadám pripojené Engine DJ médiá…");
    expect(document.querySelector(".global-status .spin")).not.toBeNull();
    act(() => choose("en"));
    expect(screen.getByRole("status").textContent).toBe("Looking for connected Engine DJ media…");
    await act(async () => detection.resolve([]));
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("shows a failed detection as the mapped message, and a language change removes it", async () => {
    backend.on("detect_engine_media", () => {
      throw "The selected drive no longer contains an Engine DJ library.";
    });
    await boot();
    const notice = await screen.findByRole("alert");
    expect(notice.className).toBe("notice error global-error");
    expect(notice.querySelector("strong")!.textContent).toBe("Operácia bola bezpečne zastavená");
    expect(notice.querySelector("p")!.textContent).toBe(errorMessages.sk.engine);
    expect(screen.queryByRole("status")).toBeNull();
    act(() => choose("en"));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("maps a failure in the language of the moment it fails", async () => {
    const detection = backend.hold<unknown[]>("detect_engine_media");
    await boot();
    act(() => choose("fr"));
    await act(async () => detection.reject("Cannot open the backup: gone"));
    const notice = screen.getByRole("alert");
    expect(notice.querySelector("strong")!.textContent).toBe("L’opération a été arrêtée en toute sécurité");
    expect(notice.querySelector("p")!.textContent).toBe(errorMessages.fr.backup);
  });

  it("translates under strict mode and stops translating when unmounted", async () => {
    const { unmount } = await boot(
      <StrictMode>
        <AppShell />
      </StrictMode>,
    );
    act(() => choose("en"));
    expect(screen.getByText("Save enough time for a drink. Alcohol-free is fine. · Engine OS 5.0.0")).toBeTruthy();
    unmount();
    const later = document.createElement("p");
    later.textContent = "Disky";
    document.body.append(later);
    await act(async () => {});
    expect(later.textContent).toBe("Disky");
    later.remove();
  });
});
