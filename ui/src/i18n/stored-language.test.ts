import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { chooseInitialLanguage, hasStoredLanguage, storeLanguage } from "./stored-language";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("chooseInitialLanguage", () => {
  const cases: { stored: string | null; preferred: string; chosen: string }[] = [
    { stored: null, preferred: "cs-CZ", chosen: "cs" },
    { stored: null, preferred: "pt-BR", chosen: "en" },
    { stored: null, preferred: "HU", chosen: "hu" },
    { stored: null, preferred: "", chosen: "en" },
    { stored: "de", preferred: "fr-FR", chosen: "de" },
    { stored: "sk", preferred: "en-US", chosen: "sk" },
    { stored: "DE", preferred: "en-US", chosen: "en" },
    { stored: "DE", preferred: "pl-PL", chosen: "pl" },
    { stored: "", preferred: "it-IT", chosen: "it" },
    { stored: "de-DE", preferred: "es-ES", chosen: "es" },
  ];
  for (const { stored, preferred, chosen } of cases) {
    it(`takes ${chosen} with ${JSON.stringify(stored)} stored and ${preferred || "no"} preferred language`, () => {
      if (stored !== null) localStorage.setItem("vaskel-language", stored);
      vi.spyOn(navigator, "language", "get").mockReturnValue(preferred);
      expect(chooseInitialLanguage()).toBe(chosen);
    });
  }
});

describe("hasStoredLanguage", () => {
  it("counts any non-empty value, a code that is not supported too", () => {
    expect(hasStoredLanguage()).toBe(false);
    localStorage.setItem("vaskel-language", "");
    expect(hasStoredLanguage()).toBe(false);
    localStorage.setItem("vaskel-language", "DE");
    expect(hasStoredLanguage()).toBe(true);
  });

  it("sees what storeLanguage wrote, under the key vaskel-language", () => {
    storeLanguage("hu");
    expect(localStorage.getItem("vaskel-language")).toBe("hu");
    expect(hasStoredLanguage()).toBe(true);
    expect(chooseInitialLanguage()).toBe("hu");
  });
});
