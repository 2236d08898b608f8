// Where the keyboard goes when a change that the page waited for draws its
// focused control away: a screen replaced, a step of the wizard done, a
// button disabled while it worked. The browser then leaves the focus on
// the document, and the next Tab starts from the top of the page; instead
// the new view takes it on its heading or its primary action.
import { type RefObject, useEffect } from "react";

// Whether anything had the focus yet: before the first one, the focus on
// the document is where the page starts, not a lost one.
let focusedOnce = false;
document.addEventListener("focusin", () => (focusedOnce = true), true);

export function focusIsLost(): boolean {
  const active = document.activeElement;
  return focusedOnce && (active === null || active === document.body || !active.isConnected);
}

// Focuses `target` whenever `key` changes (and when it mounts) while the
// focus is lost; a target behind a modal layer is left alone, that layer
// steers the focus.
export function useFocusLanding(target: RefObject<HTMLElement | null>, key: unknown) {
  useEffect(() => {
    const element = target.current;
    if (element && focusIsLost() && !element.closest("[inert]")) element.focus({ preventScroll: true });
  }, [target, key]);
}

// The headings of the screens shown, the last one on top: where the focus
// lands when a layer above closes and the control that opened it can no
// longer take it (it was disabled meanwhile), rather than on the document.
const screenHeadings: RefObject<HTMLElement | null>[] = [];

// A screen's heading, which takes the focus as `useFocusLanding` says and
// when a layer above leaves it lost.
export function useScreenHeading(target: RefObject<HTMLElement | null>, key: unknown) {
  useEffect(() => {
    screenHeadings.push(target);
    return () => void screenHeadings.splice(screenHeadings.indexOf(target), 1);
  }, [target]);
  useFocusLanding(target, key);
}

export function landOnScreenHeading() {
  const element = screenHeadings.at(-1)?.current;
  if (element && focusIsLost() && !element.closest("[inert]")) element.focus({ preventScroll: true });
}
