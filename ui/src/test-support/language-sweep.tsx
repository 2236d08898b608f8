// Renders the page in a state (a scene) in each of the nine languages
// through the fake backend and lists every text left in Slovak: a Slovak
// text that no table holds, a key the translator did not reach, a text
// with letters that only Slovak writes. Screens add their own scenes.
import { act, cleanup, render, waitFor } from "@testing-library/react";

import { AppShell } from "../app/app-shell";
import { type Language, supportedLanguages, type TranslatedLanguage } from "../i18n/languages";
import { translateText } from "../i18n/translate-text";
import { FakeBackend } from "./fake-backend";
import {
  builtTextDetail,
  isSlovakKey,
  namesOfThePage,
  sameAsSlovak,
  slovakOnlyLetters,
  slovakOverlayCounts,
} from "./slovak-texts";

export type Scene = {
  name: string;
  // Answers of the commands the scene needs, after the boot's own
  // (no installation language, no drives).
  backend?: (backend: FakeBackend) => void;
  // Leads the booted page to what the scene shows. It runs in every
  // language, so it finds elements by class, never by their text.
  reach?: (backend: FakeBackend) => Promise<void>;
  // Texts that come from the library or the user (drive paths, playlist
  // and track names, the inspection's English warnings, pieces of them):
  // no table holds them and they may hold any letter.
  userData?: readonly (string | RegExp)[];
};

// One text of the page: a text node or one attribute of an element.
// `own`: the library's or the user's own text, which the page marks
// translate="no" and every language shows as it is.
export type PageText = { where: string; text: string; own?: boolean };

// The attributes the translator rewrites, and others that would show a
// text it never reaches.
const kAttributes = ["placeholder", "title", "aria-label", "alt", "aria-description", "aria-valuetext", "label"];

// Every non-blank text under `root` in document order, trimmed as the
// translator looks it up.
export function pageTexts(root: Node = document.body): PageText[] {
  const texts: PageText[] = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeType === Node.TEXT_NODE) {
      const text = (node.nodeValue ?? "").trim();
      const parent = node.parentElement;
      if (text && !parent?.closest("script, style")) texts.push({ where: describe(parent), text, ...ownText(parent) });
      continue;
    }
    const element = node as Element;
    for (const name of kAttributes) {
      const text = element.getAttribute(name)?.trim();
      if (text) texts.push({ where: `${describe(element)}[${name}]`, text, ...ownText(element) });
    }
  }
  return texts;
}

function ownText(element: Element | null) {
  return element?.closest('[translate="no"]') ? { own: true } : {};
}

function describe(element: Element | null): string {
  if (!element) return "?";
  const classes = [...element.classList].map((name) => `.${name}`).join("");
  return `${element.tagName.toLowerCase()}${classes}`;
}

// Boots the shell in `language`, leads it to the scene and reads its texts.
export async function renderScene(scene: Scene, language: Language): Promise<PageText[]> {
  localStorage.clear();
  localStorage.setItem("vaskel-language", language);
  const backend = new FakeBackend().on("get_installation_language", null).on("detect_engine_media", []);
  scene.backend?.(backend);
  try {
    render(<AppShell />);
    await waitFor(() => {
      if (!document.querySelector(".topbar")) throw new Error("the shell has not booted");
    });
    await scene.reach?.(backend);
    // Lets the translator's observer take the last changes.
    await act(async () => {});
    return pageTexts(document.body);
  } finally {
    cleanup();
    localStorage.clear();
  }
}

// Waits until the page shows an element matching `selector`, for up to
// `timeout` milliseconds: long enough for a loaded machine, as only a
// failing sweep waits it out.
export async function shown(selector: string, timeout = 10_000): Promise<Element> {
  return waitFor(
    () => {
      const element = document.querySelector(selector);
      if (!element) throw new Error(`nothing matches ${selector}`);
      return element;
    },
    { timeout },
  );
}

const hasLetter = /\p{L}/u;

function isUserData(scene: Scene, text: string): boolean {
  return namesOfThePage.includes(text) ||
    (scene.userData ?? []).some((data) => (typeof data === "string" ? data === text : data.test(text)));
}

// The numbers and the "{name}" places of a text: a translation keeps them
// all, in any order.
const numbersIn = (text: string) => (text.match(/[0-9]+/g) ?? []).sort().join(" ");
const placesIn = (text: string) => (text.match(/\{[^{}]*\}/g) ?? []).sort().join(" ");

// What the Slovak rendering of a scene shows that is no key: a text that
// the other languages would show in Slovak.
export function missingKeys(scene: Scene, slovak: PageText[]): string[] {
  return slovak
    .filter(({ text, own }) =>
      !own && hasLetter.test(text) && !isSlovakKey(text) && !isUserData(scene, text) && builtTextDetail(text, "sk") === null &&
      !slovakOverlayCounts.test(text))
    .map(({ where, text }) => `${scene.name}: ${where}: no key for ${JSON.stringify(text)}`);
}

// What the rendering in `language` shows in Slovak, compared text by text
// with the Slovak rendering of the same scene.
export function untranslated(scene: Scene, language: TranslatedLanguage, slovak: PageText[], shownTexts: PageText[]): string[] {
  const name = `${scene.name} (${language})`;
  if (shownTexts.length !== slovak.length) {
    return [`${name}: ${shownTexts.length} texts against ${slovak.length} in Slovak:\n` +
      `${JSON.stringify(shownTexts.map((t) => t.text))}\n${JSON.stringify(slovak.map((t) => t.text))}`];
  }
  const letters = slovakOnlyLetters(language);
  const problems: string[] = [];
  shownTexts.forEach(({ where, text }, index) => {
    const source = slovak[index].text;
    const at = `${name}: ${where}: ${JSON.stringify(source)}`;
    if (slovak[index].own) {
      if (text !== source) problems.push(`${at} is the library's or the user's own and shows ${JSON.stringify(text)}`);
      return;
    }
    const detail = builtTextDetail(source, "sk");
    if (detail !== null || slovakOverlayCounts.test(source)) {
      const built = detail === null || builtTextDetail(text, language) === detail;
      if (text === source || !built) problems.push(`${at} is not built in the language`);
      return;
    }
    if (text !== translateText(source, language)) problems.push(`${at} shows ${JSON.stringify(text)}, not its translation`);
    if (numbersIn(text) !== numbersIn(source) || placesIn(text) !== placesIn(source)) {
      problems.push(`${at} shows ${JSON.stringify(text)}, whose numbers or places differ`);
    }
    if (isSlovakKey(source) && text === source && !sameAsSlovak[language].includes(source) && !/^KROK /.test(source)) {
      problems.push(`${at} is left in Slovak`);
    }
    if (!isUserData(scene, source) && letters.test(text)) problems.push(`${at} shows Slovak letters in ${JSON.stringify(text)}`);
  });
  return problems;
}

// Every problem of one scene over the nine languages.
export async function sweepScene(scene: Scene): Promise<string[]> {
  const slovak = await renderScene(scene, "sk");
  const problems = missingKeys(scene, slovak);
  for (const { code } of supportedLanguages) {
    if (code === "sk") continue;
    problems.push(...untranslated(scene, code, slovak, await renderScene(scene, code)));
  }
  return problems;
}
