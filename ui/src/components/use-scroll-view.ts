// The scroll position and height of a scroll area, as the page last drew
// them. A scroll of the area draws again before the browser paints it, so
// that a jump (Home, End, a drag of the bar) never shows the rows it left;
// a change of the area's size (the window, the layout) draws again too.
import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";

export type ScrollView = { top: number; height: number };

// `onScrolled` sees the area at each scroll, before it is drawn again.
export function useScrollView(onScrolled?: (area: HTMLDivElement) => void) {
  const scroller = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<ScrollView>({ top: 0, height: 0 });
  const scrolled = useRef(onScrolled);
  useLayoutEffect(() => {
    scrolled.current = onScrolled;
  });
  const measure = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    setView((before) =>
      before.top === element.scrollTop && before.height === element.clientHeight
        ? before
        : { top: element.scrollTop, height: element.clientHeight },
    );
  }, []);
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const onScroll = () => {
      scrolled.current?.(element);
      flushSync(measure);
    };
    element.addEventListener("scroll", onScroll, { passive: true });
    const resized = new ResizeObserver(measure);
    resized.observe(element);
    measure();
    return () => {
      element.removeEventListener("scroll", onScroll);
      resized.disconnect();
    };
  }, [measure]);
  return { scroller, view, measure };
}
