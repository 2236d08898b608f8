// What tests know about the page's Slovak source texts: which texts are
// keys of the translator, which read the same in a language by nature, and
// which letters give a Slovak text away in each language.
import { authorSite, kAuthorName, productSite } from "../about/about-sites";
import { errorMessages } from "../errors/error-messages";
import { kCardNames } from "../drives/drive-card";
import { badgeTexts } from "../i18n/badge-texts";
import { type Language, supportedLanguages, type TranslatedLanguage } from "../i18n/languages";
import { spotifyOverlayTexts } from "../i18n/spotify-overlay-texts";
import { translateText } from "../i18n/translate-text";
import { translationTables } from "../i18n/translation-tables";

const kStepText = /^KROK [0-9]+ Z [0-9]+$/;

// A text that the translator looks up: a key of the tables or of the
// short texts, or a step eyebrow.
export function isSlovakKey(text: string): boolean {
  return translationTables.en.has(text) || Object.hasOwn(badgeTexts, text) || kStepText.test(text);
}

// Texts that read the same in a language as in Slovak, by nature: a
// shared word, or a Slovak key that is itself English. Nothing else may be
// shown as the Slovak text.
export const sameAsSlovak: Readonly<Record<TranslatedLanguage, readonly string[]>> = {
  en: ["Album", "CUE points:", "Playlist ID", "Album:", "SAFE EDIT READY", "SAFE SCAN"],
  de: ["Album", "Interpret", "Autor", "Album:"],
  fr: ["Album"],
  it: ["Album", "Album:"],
  es: ["Autor"],
  pl: ["PLAYLISTY", "Album", "Autor", "Album:", "z"],
  cs: [
    "Disky", "PLAYLISTY", "OBSAH PLAYLISTU", "Vyber playlist", "Skladba", "Album", "Duplicity", "Nejednoznačné",
    "Interpret", "Jazyk", "možností", "Nejednoznačná", "Duplicita", "Záloha:", "HOTOVO", "Bez zálohy", "Autor",
    "Web autora", "Produktová stránka", "Album:", "Možnosti zálohy", "z",
  ],
  hu: ["Album", "Album:"],
};

// Page texts that are no keys and read the same in every language: the
// product's name, the languages' own names, labels made of names, the
// library's folder names, the author and the sites of the About box.
export const namesOfThePage: readonly string[] = [
  "Vaskel", "VASKEL", "Vaskel v", "Vaskel logo", "TXT", "Stems", "SoundSwitch ✓",
  // Paths inside every Engine DJ library.
  "Engine Library/Database2", "Engine Library/Database2/m.db",
  "https://open.spotify.com/playlist/…", "s", kAuthorName, authorSite.name, productSite.name,
  ...supportedLanguages.map((language) => language.name),
];

// Texts that the page builds per language instead of looking them up: the
// mapped error messages and the Spotify overlay's lines.
export function builtTexts(language: Language): string[] {
  const overlay = spotifyOverlayTexts(language, 0, 0);
  return [...Object.values(errorMessages[language]), overlay.eyebrow, overlay.title, overlay.detail];
}

// What follows a built text in `text` (a message's counts, the path of an
// archive made before a failure, the paths that a drive card is named by),
// or null when `text` is no built text of the language.
export function builtTextDetail(text: string, language: Language): string | null {
  for (const built of builtTexts(language)) {
    if (text === built) return "";
    if (text.startsWith(`${built} `)) return text.slice(built.length);
  }
  for (const sentence of kCardNames) {
    const values = filledPlaces(text, translateText(sentence, language));
    if (values !== null) return values;
  }
  return null;
}

// The values in the places of a sentence that `text` fills, in an order
// that does not depend on the language's word order; null when it does not.
function filledPlaces(text: string, sentence: string): string | null {
  const escaped = sentence.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const match = new RegExp(`^${escaped.replace(/\\\{[^}]*\\\}/g, "(.+)")}$`).exec(text);
  return match ? match.slice(1).sort().join("\n") : null;
}

// The overlay's count line in Slovak, whatever its counts.
export const slovakOverlayCounts = new RegExp(
  `^${spotifyOverlayTexts("sk", 111, 222).detail.replace("111", "[0-9  \u00a0.,]+").replace("222", "[0-9  \u00a0.,]+")}$`,
);

// Letters of the Slovak alphabet that a language does not write; one of
// them in a text shown in that language is Slovak left over.
const kSlovakLetters = "áäčďéíĺľňóôŕšťúýž";
const kOwnLetters: Readonly<Record<TranslatedLanguage, string>> = {
  en: "",
  de: "ä",
  fr: "éô",
  it: "éó",
  es: "áéíóú",
  pl: "ó",
  cs: "áčďéíňóšťúýž",
  hu: "áéíóú",
};

export function slovakOnlyLetters(language: TranslatedLanguage): RegExp {
  const letters = [...kSlovakLetters].filter((letter) => !kOwnLetters[language].includes(letter)).join("");
  return new RegExp(`[${letters}${letters.toUpperCase()}]`);
}
