// Translation of the rendered page. Components render Slovak; this rewrites
// each text node and the placeholder, title and aria-label attributes into
// the chosen language, and follows every later change of the page through
// a mutation observer. It writes only through Text.nodeValue and
// setAttribute, so the nodes that React holds stay the same nodes.
//
// Each node remembers its Slovak source and what was last written into it:
// a language change translates from the source, never from another
// language, and a value equal to the last write is the translator's own,
// not new page text, so its writes end without further writes.
import { type Language, localeOf } from "./languages";
import { translateText } from "./translate-text";

type Memory = { source: string; written: string };

const kAttributes = ["placeholder", "title", "aria-label"] as const;
const kAttributeSelector = kAttributes.map((name) => `[${name}]`).join(",");

// The library's own names (playlists, tracks, paths) sit under
// translate="no": a playlist called "Disky" stays "Disky" in every
// language.
const kUntranslated = '[translate="no"]';
const untranslated = (node: Node) =>
  (node instanceof Element ? node : node.parentElement)?.closest(kUntranslated) != null;
const walkerFilter = {
  acceptNode: (node: Node) =>
    node.nodeType === Node.TEXT_NODE
      ? NodeFilter.FILTER_ACCEPT
      : (node as Element).matches(kUntranslated)
        ? NodeFilter.FILTER_REJECT
        : NodeFilter.FILTER_SKIP,
};

// Weakly keyed: a node that leaves the page can be freed.
const textMemory = new WeakMap<Text, Memory>();
const attributeMemory = new WeakMap<Element, Map<string, Memory>>();

// The text to show for a value that is `current` now, updating `memory`.
function translated(current: string, memory: Memory | undefined, language: Language): Memory {
  const source = memory === undefined || current !== memory.written ? current : memory.source;
  return { source, written: translateText(source, language) };
}

function translateTextNode(node: Text, language: Language) {
  const current = node.nodeValue ?? "";
  const next = translated(current, textMemory.get(node), language);
  textMemory.set(node, next);
  if (next.written !== current) node.nodeValue = next.written;
}

function translateAttributes(element: Element, language: Language) {
  for (const name of kAttributes) {
    const current = element.getAttribute(name);
    if (current === null) continue;
    let memories = attributeMemory.get(element);
    if (!memories) attributeMemory.set(element, (memories = new Map()));
    const next = translated(current, memories.get(name), language);
    memories.set(name, next);
    if (next.written !== current) element.setAttribute(name, next.written);
  }
}

export function translateSubtree(root: Node, language: Language) {
  if (untranslated(root)) return;
  const document = root.ownerDocument ?? (root as Document);
  if (root.nodeType === Node.TEXT_NODE) translateTextNode(root as Text, language);
  const texts = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT, walkerFilter);
  for (let node = texts.nextNode(); node; node = texts.nextNode()) {
    translateTextNode(node as Text, language);
  }
  if (root instanceof Element) translateAttributes(root, language);
  if (root instanceof Element || root instanceof Document || root instanceof DocumentFragment) {
    root.querySelectorAll(kAttributeSelector).forEach((element) => {
      if (!element.closest(kUntranslated)) translateAttributes(element, language);
    });
  }
}

// Translates the whole body into `language` and keeps translating what
// changes; answers the function that stops following the changes.
export function startDomTranslation(language: Language): () => void {
  document.documentElement.setAttribute("lang", localeOf(language));
  translateSubtree(document.body, language);
  const observer = new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === "characterData") translateSubtree(record.target, language);
      else if (record.type === "attributes") translateSubtree(record.target, language);
      else record.addedNodes.forEach((node) => translateSubtree(node, language));
    }
  });
  observer.observe(document.body, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
    attributeFilter: [...kAttributes],
  });
  return () => observer.disconnect();
}
