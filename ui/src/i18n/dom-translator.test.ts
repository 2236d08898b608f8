import { afterEach, describe, expect, it } from "vitest";

import { startDomTranslation, translateSubtree } from "./dom-translator";

// Lets the mutation observer deliver its records.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

let stop: (() => void) | null = null;
afterEach(() => {
  stop?.();
  stop = null;
  document.body.replaceChildren();
});

function page() {
  document.body.innerHTML = `
    <header title="Jazyk"><strong>Disky</strong> <span> Jazyk </span></header>
    <input placeholder="Hľadať playlist…" aria-label="Jazyk">
    <p>Neznámy text</p>`;
  return {
    heading: document.querySelector("strong")!.firstChild as Text,
    spaced: document.querySelector("span")!.firstChild as Text,
    header: document.querySelector("header")!,
    input: document.querySelector("input")!,
  };
}

describe("translateSubtree", () => {
  it("translates text nodes and the three attributes, keeping the nodes", () => {
    const { heading, spaced, header, input } = page();
    translateSubtree(document.body, "en");
    expect(document.querySelector("strong")!.firstChild).toBe(heading);
    expect(heading.nodeValue).toBe("Drives");
    expect(spaced.nodeValue).toBe(" Language ");
    expect(header.getAttribute("title")).toBe("Language");
    expect(input.getAttribute("placeholder")).toBe("Search playlists…");
    expect(input.getAttribute("aria-label")).toBe("Language");
    expect(document.querySelector("p")!.textContent).toBe("Neznámy text");
  });

  it("translates from the Slovak source, never from another language, and restores Slovak", () => {
    const { heading, input } = page();
    translateSubtree(document.body, "de");
    expect(heading.nodeValue).toBe("Laufwerke");
    expect(input.getAttribute("placeholder")).toBe("Playlists durchsuchen…");
    translateSubtree(document.body, "cs");
    expect(heading.nodeValue).toBe("Disky");
    translateSubtree(document.body, "fr");
    expect(heading.nodeValue).toBe("Supports");
    expect(input.getAttribute("placeholder")).toBe("Rechercher une playlist…");
    translateSubtree(document.body, "sk");
    expect(heading.nodeValue).toBe("Disky");
    expect(input.getAttribute("placeholder")).toBe("Hľadať playlist…");
    expect(input.getAttribute("aria-label")).toBe("Jazyk");
  });

  it("takes a text the page wrote over a translation as the new source", () => {
    const { heading } = page();
    translateSubtree(document.body, "en");
    heading.nodeValue = "Jazyk";
    translateSubtree(heading, "en");
    expect(heading.nodeValue).toBe("Language");
    translateSubtree(heading, "sk");
    expect(heading.nodeValue).toBe("Jazyk");
  });

  it("leaves text and attributes under translate=no as they are", () => {
    document.body.innerHTML = `
      <ul><li translate="no"><span title="Disky">Disky</span> <b>Jazyk</b></li><li>Disky</li></ul>
      <p translate="no" title="Zavrieť">Späť</p>`;
    translateSubtree(document.body, "en");
    expect(document.querySelector("ul")!.textContent).toBe("Disky JazykDrives");
    expect(document.querySelector("span")!.getAttribute("title")).toBe("Disky");
    expect(document.querySelector("p")!.getAttribute("title")).toBe("Zavrieť");
    const kept = document.querySelector("b")!.firstChild!;
    translateSubtree(kept, "en");
    expect(kept.nodeValue).toBe("Jazyk");
    expect(document.querySelector("p")!.textContent).toBe("Späť");
  });

  it("leaves a text equal to its own last write alone", () => {
    const { heading } = page();
    translateSubtree(document.body, "en");
    translateSubtree(document.body, "en");
    translateSubtree(document.body, "sk");
    expect(heading.nodeValue).toBe("Disky");
  });
});

describe("startDomTranslation", () => {
  it("sets the document's locale and translates the body at once", () => {
    const { heading } = page();
    stop = startDomTranslation("hu");
    expect(document.documentElement.getAttribute("lang")).toBe("hu-HU");
    expect(heading.nodeValue).toBe("Meghajtók");
    stop();
    stop = startDomTranslation("sk");
    expect(document.documentElement.getAttribute("lang")).toBe("sk-SK");
    expect(heading.nodeValue).toBe("Disky");
  });

  it("follows changed texts, added subtrees and changed attributes", async () => {
    const { heading, header } = page();
    stop = startDomTranslation("en");
    heading.nodeValue = "Zrušiť";
    const added = document.createElement("div");
    added.innerHTML = `<button title="Zavrieť">Späť</button>`;
    document.body.append(added);
    header.setAttribute("title", "Disky");
    await settle();
    expect(heading.nodeValue).toBe("Cancel");
    expect(added.querySelector("button")!.textContent).toBe("Back");
    expect(added.querySelector("button")!.getAttribute("title")).toBe("Close");
    expect(header.getAttribute("title")).toBe("Drives");
  });

  it("ends its own writes without writing again", async () => {
    page();
    stop = startDomTranslation("en");
    const writes: MutationRecord[] = [];
    const watcher = new MutationObserver((records) => writes.push(...records));
    watcher.observe(document.body, { subtree: true, characterData: true, attributes: true, childList: true });
    document.querySelector("strong")!.firstChild!.nodeValue = "Zrušiť";
    await settle();
    await settle();
    watcher.disconnect();
    // The page's write and the translator's one, nothing after.
    expect(writes.map((record) => record.type)).toEqual(["characterData", "characterData"]);
  });

  it("stops following the page when stopped", async () => {
    const { heading } = page();
    stop = startDomTranslation("en");
    stop();
    heading.nodeValue = "Zrušiť";
    await settle();
    expect(heading.nodeValue).toBe("Zrušiť");
  });
});
