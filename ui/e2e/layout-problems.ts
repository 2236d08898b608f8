// What a rendered page shows of clipped or overlapping text, measured in
// the browser: the longest translations must fit the boxes that the
// Slovak text was laid out for. Runs inside the page (page.evaluate), so
// it uses nothing from outside its own body.
export type LayoutQuery = {
  // The part of the page to measure: the body, or a dialog above it.
  root: string;
  // Texts that may be cut with an ellipsis: the library's own names and
  // paths.
  ellipsisAllowed: string[];
};

export function layoutProblems({ root, ellipsisAllowed }: LayoutQuery): string[] {
  const problems: string[] = [];
  const allowed = new Set(ellipsisAllowed);
  const tolerance = 1;
  const describe = (element: Element) =>
    `${element.tagName.toLowerCase()}${[...element.classList].map((name) => `.${name}`).join("")}`;
  // The content of a closed details element is laid out but not drawn.
  const shows = (element: Element) => {
    const style = getComputedStyle(element);
    const folded = element.closest("details:not([open])") && !element.closest("summary");
    return !folded && style.visibility !== "hidden" && style.display !== "none" && Number(style.opacity) > 0;
  };
  const apart = (a: DOMRect, b: DOMRect) =>
    a.right <= b.left + tolerance || b.right <= a.left + tolerance || a.bottom <= b.top + tolerance || b.bottom <= a.top + tolerance;
  const intersection = (a: DOMRect, b: DOMRect) => {
    const left = Math.max(a.left, b.left);
    const top = Math.max(a.top, b.top);
    return new DOMRect(left, top, Math.max(0, Math.min(a.right, b.right) - left), Math.max(0, Math.min(a.bottom, b.bottom) - top));
  };
  const hides = (style: CSSStyleDeclaration) => style.overflowX !== "visible" || style.overflowY !== "visible";
  const scrolls = (style: CSSStyleDeclaration) => style.overflowY === "auto" || style.overflowY === "scroll";

  if (document.documentElement.scrollWidth > window.innerWidth) {
    problems.push(`the page is ${document.documentElement.scrollWidth} px wide in a ${window.innerWidth} px window`);
  }

  // One text node: where it is drawn, line by line, once its clipping
  // ancestors have cut it.
  type Piece = { text: string; element: Element; what: string; lines: DOMRect[] };
  const pieces: Piece[] = [];
  const measured = document.querySelector(root);
  if (!measured) return [`nothing matches ${root}`];
  const walker = document.createTreeWalker(measured, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = (node.nodeValue ?? "").trim();
    const element = node.parentElement;
    if (!text || !element || element.closest("script, style, svg, option") || !shows(element)) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    const rect = range.getBoundingClientRect();
    if (rect.width === 0 || rect.height === 0) continue;
    const what = `${describe(element)} ${JSON.stringify(text)}`;
    // The box that lays the text out.
    let box: Element = element;
    while (getComputedStyle(box).display.startsWith("inline") && box.parentElement) box = box.parentElement;
    const boxStyle = getComputedStyle(box);
    const ellipsis = boxStyle.textOverflow === "ellipsis" && box.scrollWidth > box.clientWidth + tolerance;
    if (ellipsis && !allowed.has(text)) problems.push(`${what} is cut with an ellipsis`);
    if (!ellipsis && !hides(boxStyle)) {
      const bounds = box.getBoundingClientRect();
      if (rect.left < bounds.left - tolerance || rect.right > bounds.right + tolerance) {
        problems.push(`${what} spills out of ${describe(box)}`);
      }
    }
    let lines = [...range.getClientRects()].filter((line) => line.width > 0 && line.height > 0);
    // What an ellipsis cuts off is not drawn.
    let drawn = rect;
    if (ellipsis) {
      const bounds = box.getBoundingClientRect();
      drawn = intersection(rect, bounds);
      lines = lines.map((line) => intersection(line, bounds));
    }
    let scrolledAway = false;
    for (let ancestor: Element | null = element; ancestor && ancestor !== document.body; ancestor = ancestor.parentElement) {
      const style = getComputedStyle(ancestor);
      if (!hides(style)) continue;
      const bounds = ancestor.getBoundingClientRect();
      // A row of a scrolling panel out of sight or cut at its edge, as
      // scrolling does.
      if (scrolls(style) && (drawn.top < bounds.top - tolerance || drawn.bottom > bounds.bottom + tolerance)) {
        scrolledAway = true;
        break;
      }
      const sideways = drawn.left < bounds.left - tolerance || drawn.right > bounds.right + tolerance;
      if (sideways) problems.push(`${what} is cut off by ${describe(ancestor)}`);
      lines = lines.map((line) => intersection(line, bounds)).filter((line) => line.width > 0 && line.height > 0);
    }
    if (scrolledAway || lines.length === 0) continue;
    if (lines.some((line) => line.left < -tolerance || line.right > window.innerWidth + tolerance)) {
      problems.push(`${what} lies outside the window`);
    }
    pieces.push({ text, element, what, lines });
  }

  // Two texts drawn over each other.
  for (let i = 0; i < pieces.length; i++) {
    for (let j = i + 1; j < pieces.length; j++) {
      const [a, b] = [pieces[i], pieces[j]];
      if (a.lines.some((line) => b.lines.some((other) => !apart(line, other)))) problems.push(`${a.what} overlaps ${b.what}`);
    }
  }
  return problems;
}
