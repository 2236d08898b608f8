// The elements of a container that Tab reaches, in document order: shown,
// enabled, not inert, not folded away in a closed disclosure, and of a
// group of radio buttons only the one that Tab stops at.
const kCandidates = "a[href], button, input, select, textarea, summary, [tabindex]";

function reachable(element: HTMLElement): boolean {
  if (element.tabIndex < 0 || element.matches(":disabled") || element.closest("[inert]")) return false;
  if (element.getClientRects().length === 0) return false;
  const folded = element.closest("details:not([open])");
  return !folded || (element.tagName === "SUMMARY" && element.parentElement === folded);
}

function radioStop(radio: HTMLInputElement, container: HTMLElement): boolean {
  if (radio.checked || !radio.name) return true;
  const group = [...container.querySelectorAll<HTMLInputElement>("input[type=radio]")].filter(
    (other) => other.name === radio.name,
  );
  return !group.some((other) => other.checked) && group[0] === radio;
}

export function tabbableElements(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(kCandidates)].filter(
    (element) =>
      reachable(element) && (!(element instanceof HTMLInputElement) || element.type !== "radio" || radioStop(element, container)),
  );
}
