// jsdom lays nothing out, so no element ever changes its size: the
// observer of sizes that the browsers have never reports.
class NoResizes implements ResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

globalThis.ResizeObserver ??= NoResizes;
