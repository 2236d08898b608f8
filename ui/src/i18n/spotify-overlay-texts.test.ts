import { describe, expect, it } from "vitest";

import { spotifyOverlayTexts } from "./spotify-overlay-texts";

describe("spotifyOverlayTexts", () => {
  it("shows the preparing line until the expected count is known", () => {
    expect(spotifyOverlayTexts("de", 0, 0)).toEqual({
      eyebrow: "SPOTIFY-IMPORT",
      title: "Titel aus der Spotify-Playlist werden geladen",
      detail: "Öffentliche Playlist wird vorbereitet…",
    });
    expect(spotifyOverlayTexts("en", 12, 0).detail).toBe("Preparing the public playlist…");
  });

  it("writes both counts in the language's number format", () => {
    expect(spotifyOverlayTexts("en", 1234, 2000).detail).toBe("Loaded 1,234 of 2,000 tracks");
    expect(spotifyOverlayTexts("sk", 5, 10)).toEqual({
      eyebrow: "IMPORT ZO SPOTIFY",
      title: "Načítavajú sa skladby zo Spotify playlistu",
      detail: "Načítané 5 z 10 skladieb",
    });
    const hungarian = new Intl.NumberFormat("hu-HU");
    expect(spotifyOverlayTexts("hu", 12345, 20000).detail).toBe(
      `${hungarian.format(12345)} / ${hungarian.format(20000)} szám betöltve`,
    );
    expect(spotifyOverlayTexts("fr", 1, 2).detail).toBe("1 titres chargés sur 2");
  });
});
