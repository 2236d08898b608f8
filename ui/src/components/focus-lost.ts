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
