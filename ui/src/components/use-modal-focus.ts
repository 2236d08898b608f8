// Keeps the keyboard inside a modal layer while it is the top one: Tab and
// Shift+Tab go round its own controls, Escape runs its close action when
// it has one, and on closing the focus goes back where it was before (or,
// when that control was disabled meanwhile, to the screen's heading). The
// page behind is made inert by the shell; this only steers the focus.
import { type RefObject, useEffect, useLayoutEffect, useRef, useState } from "react";

import { landOnScreenHeading } from "./focus-lost";
import { tabbableElements } from "./tabbable";

type Layer = { container: HTMLElement; escape: RefObject<(() => void) | undefined> };

// The open layers, the top one last.
const layers: Layer[] = [];

// The page's own controls, while no layer is open, go round as a layer's
// do: Tab after the last one comes to the first, never to the window
// itself, where the focus would show on nothing (as WebKitGTK gives it
// back to the window before it enters the page again).
function onPageKeyDown(event: KeyboardEvent) {
  const tab = event.key === "Tab" || event.code === "Tab";
  if (layers.length > 0 || !tab || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
  const stops = tabbableElements(document.body);
  if (stops.length === 0) return;
  const active = document.activeElement;
  const at = stops.indexOf(active as HTMLElement);
  // A control in the middle, or a heading that holds the focus: the
  // browser's next stop is right.
  const nothing = active === null || active === document.body;
  if (at !== (event.shiftKey ? 0 : stops.length - 1) && !nothing) return;
  event.preventDefault();
  stops[event.shiftKey ? stops.length - 1 : 0].focus();
}
document.addEventListener("keydown", onPageKeyDown);

// Into a layer by Tab: its first control (its last by Shift+Tab), or the
// layer itself when it has none (a progress overlay); the layer then needs
// a tabIndex of -1.
function focusInto(container: HTMLElement, last = false) {
  const stops = tabbableElements(container);
  (stops.length > 0 ? stops[last ? stops.length - 1 : 0] : container).focus({ preventScroll: true });
}

// Into a layer otherwise (it opens, or the one above it closes): its
// heading when the heading takes the focus, as the wizard's does, whose
// first control is its close button; else as by Tab.
function landIn(container: HTMLElement) {
  const heading = document.getElementById(container.getAttribute("aria-labelledby") ?? "");
  if (heading && container.contains(heading) && heading.hasAttribute("tabindex")) heading.focus({ preventScroll: true });
  else focusInto(container);
}

function onKeyDown(event: KeyboardEvent) {
  const top = layers.at(-1);
  if (!top || event.defaultPrevented) return;
  if (event.key === "Escape" && top.escape.current) {
    event.preventDefault();
    top.escape.current();
    return;
  }
  // WebKitGTK names Shift+Tab's key (ISO_Left_Tab) "Unidentified"; its
  // code still names the Tab key.
  const tab = event.key === "Tab" || event.code === "Tab";
  if (!tab || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  const stops = tabbableElements(top.container);
  const at = stops.indexOf(document.activeElement as HTMLElement);
  if (at < 0 || stops.length === 0) {
    focusInto(top.container, event.shiftKey);
    return;
  }
  const next = (at + (event.shiftKey ? stops.length - 1 : 1)) % stops.length;
  stops[next].focus();
}

// `onEscape`: what Escape does while the layer is on top; none when
// Escape should not close it (or not now).
export function useModalFocus(container: RefObject<HTMLElement | null>, onEscape?: () => void) {
  // Where the focus was before the layer opened, read when it is first
  // drawn: a control inside it may take the focus as it mounts.
  const [before] = useState(() => document.activeElement);
  const escape = useRef(onEscape);
  useLayoutEffect(() => {
    escape.current = onEscape;
  });

  useEffect(() => {
    const element = container.current;
    if (!element) return;
    const layer: Layer = { container: element, escape };
    layers.push(layer);
    if (layers.length === 1) document.addEventListener("keydown", onKeyDown);
    if (!element.contains(document.activeElement)) landIn(element);
    return () => {
      layers.splice(layers.indexOf(layer), 1);
      if (layers.length === 0) document.removeEventListener("keydown", onKeyDown);
      // Still in the document: the layer stays (a development re-run of
      // the effect), and so does the focus.
      if (element.isConnected) return;
      if (before instanceof HTMLElement && before.isConnected) before.focus({ preventScroll: true });
      const below = layers.at(-1);
      if (below && !below.container.contains(document.activeElement)) landIn(below.container);
      if (!below) landOnScreenHeading();
    };
  }, [container, escape, before]);
}
