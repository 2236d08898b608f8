import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { ambiguous, duplicate, invalid, matched, notFound, track } from "../test-support/import-records";
import { DifferenceMarks, differencePieces } from "./difference-marks";
import { ImportResultSection, ReportGroup, statusLabel, SummaryBox } from "./result-lists";
import { SimilarityBadge, TrackBadges } from "./track-badges";

afterEach(() => cleanup());

const marked = (value: string, comparedTo: string) =>
  differencePieces(value, comparedTo)
    .filter((piece) => piece.marked)
    .map((piece) => piece.text);

describe("difference marks", () => {
  const cases = [
    { name: "accents and letter case are no difference", value: "Beyoncé", comparedTo: "BEYONCE", marks: [] },
    { name: "an extra word marks only its piece", value: "Levels (Radio Edit)", comparedTo: "Levels", marks: ["Radio", "Edit"] },
    { name: "a piece is marked whole when one of its words is missing", value: "Don't Stop", comparedTo: "Don Stop", marks: ["Don't"] },
    { name: "separators alone are never marked", value: " - ( ) / – — ;", comparedTo: "", marks: [] },
    { name: "numbers are words", value: "Song 2", comparedTo: "Song", marks: ["2"] },
  ];
  for (const c of cases) {
    it(c.name, () => {
      expect(marked(c.value, c.comparedTo)).toEqual(c.marks);
      expect(differencePieces(c.value, c.comparedTo).map((piece) => piece.text).join("")).toBe(c.value);
    });
  }

  it("draws marks with the tone and the rest as plain text", () => {
    const { container } = render(<DifferenceMarks value="Levels (Radio Edit)" comparedTo="levels" tone="library" />);
    expect(container.textContent).toBe("Levels (Radio Edit)");
    expect([...container.querySelectorAll("mark.difference-token.library")].map((m) => m.textContent)).toEqual(["Radio", "Edit"]);
  });
});

describe("badges", () => {
  const similarity = [
    { value: 0.875, text: "Názov 88 %" },
    { value: 1, text: "Názov 100 %" },
    { value: 0, text: "Názov 0 %" },
  ];
  for (const c of similarity) {
    it(`shows a similarity of ${c.value} as a whole percent`, () => {
      const { container } = render(<SimilarityBadge label="Názov" value={c.value} />);
      expect(container.textContent).toBe(c.text);
    });
  }

  it("shows cue points, last play, stems and no SoundSwitch badge for a plain track", () => {
    const { container } = render(<TrackBadges track={track(1)} />);
    expect(container.querySelector(".cue-badge")!.className).toBe("cue-badge");
    expect(container.querySelector(".cue-badge")!.textContent).toBe("CUE points: 0");
    expect(container.querySelector(".album-badge")!.textContent).toBe("Posledné prehratie: —");
    expect(container.querySelector(".stems-badge")!.textContent).toBe("Stems —");
    expect(container.querySelector(".stems-badge")!.getAttribute("title")).toBe("Stems sa na vybranom médiu nenašli");
    expect(container.querySelector(".soundswitch-badge")).toBeNull();
  });

  it("marks cues and stems and names whether the SoundSwitch script is on the media", () => {
    const rich = track(1, { cuePointCount: 8, stems: true, soundSwitch: true, soundSwitchAvailable: false, lastPlayed: 0 });
    const { container } = render(<TrackBadges track={rich} />);
    expect(container.querySelector(".cue-badge")!.className).toBe("cue-badge has-cues");
    expect(container.querySelector(".stems-badge")!.className).toBe("stems-badge available");
    expect(container.querySelector(".stems-badge")!.textContent).toBe("Stems ✓");
    expect(container.querySelector(".album-badge")!.textContent).toBe("Posledné prehratie: —");
    expect(container.querySelector(".soundswitch-badge")!.getAttribute("title")).toBe(
      "Ku skladbe je priradený SoundSwitch skript; dostupnosť skriptu na médiu nie je potvrdená",
    );
  });

  it("groups a summary value by the default number format", () => {
    const { container } = render(<SummaryBox label="Budú pridané" value={12345} tone="success" />);
    expect(container.querySelector(".summary-box.success strong")!.textContent).toBe(new Intl.NumberFormat().format(12345));
  });

  it("labels every status, an unknown one as not found", () => {
    expect(["matched", "duplicate", "ambiguous", "invalid", "notFound", "other"].map(statusLabel)).toEqual([
      "Nájdená", "Duplicita", "Nejednoznačná", "Neplatný riadok", "Nenájdená", "Nenájdená",
    ]);
  });
});

describe("preview sections", () => {
  it("show the count and the empty label without rows", () => {
    const { container } = render(<ImportResultSection title="Nenájdené" items={[]} tone="not-found" emptyLabel="Všetky požiadavky majú zhodu" />);
    expect(container.querySelector(".import-section.not-found .import-section-heading")!.textContent).toBe("Nenájdené0 riadkov");
    expect(container.querySelector(".import-empty")!.textContent).toBe("Všetky požiadavky majú zhodu");
  });

  it("show a matched row with its track, badges and reason, and a not-found row with its reason", () => {
    const rows = [matched(3, track(9, { artist: "Daft Punk", title: "One More Time" })), notFound(5)];
    const { container } = render(<ImportResultSection title="Nájdené" items={rows} tone="found" emptyLabel="-" />);
    const [first, second] = container.querySelectorAll(".import-row");
    expect(first.querySelector(".line-number")!.textContent).toBe("3");
    expect(first.textContent).toContain("Daft Punk – One More Time");
    expect(first.querySelector(".track-badges")).not.toBeNull();
    expect(first.querySelector(".selection-reason")!.textContent).toBe(rows[0].reason);
    expect(first.querySelector(".match-pill.matched")!.textContent).toBe("Nájdená");
    expect(second.textContent).toContain(rows[1].reason);
    expect(second.querySelector(".track-badges")).toBeNull();
  });
});

describe("long lists", () => {
  const rows = Array.from({ length: 2000 }, (_, index) => matched(index + 1, track(index + 1)));
  // `first`: the first text of the n-th row, the requested line or the track.
  const cases = [
    {
      name: "the preview's found lines",
      list: ".import-results",
      ui: <ImportResultSection title="Nájdené" items={rows} tone="found" emptyLabel="-" />,
      first: (n: number) => `Artist ${n} - Title ${n}`,
    },
    {
      name: "the report's duplicates",
      list: ".report-rows",
      ui: <ReportGroup title="Nájdené" items={rows} duplicate />,
      first: (n: number) => `Artist ${n} – Title ${n}`,
    },
  ];
  for (const c of cases) {
    it(`draw only the first rows of ${c.name}, in a named list that takes the keyboard's focus`, () => {
      const { container } = render(c.ui);
      const list = container.querySelector<HTMLElement>(c.list)!;
      expect([list.getAttribute("role"), list.getAttribute("aria-label"), list.tabIndex]).toEqual(["list", "Nájdené", 0]);
      const drawn = [...list.querySelectorAll("[role=listitem] strong")].map((text) => text.textContent);
      expect(drawn.length).toBeGreaterThan(0);
      expect(drawn.length).toBeLessThan(100);
      expect(drawn).toEqual(drawn.map((_, index) => c.first(index + 1)));
      const last = [...list.querySelectorAll("[role=listitem]")].at(-1)!;
      expect([last.getAttribute("aria-posinset"), last.getAttribute("aria-setsize")]).toEqual([String(drawn.length), "2000"]);
    });
  }
});

describe("report groups", () => {
  it("are not drawn without items", () => {
    const { container } = render(<ReportGroup title="Duplicitné skladby" items={[]} duplicate />);
    expect(container.innerHTML).toBe("");
  });

  it("start collapsed for added tracks and expanded for duplicates and lines not added", () => {
    const added = matched(1, track(1, { path: "Music/one.mp3" }));
    const { container } = render(
      <>
        <ReportGroup title="Zaradené skladby" items={[added]} success />
        <ReportGroup title="Duplicitné skladby" items={[duplicate(2, track(1))]} duplicate />
        <ReportGroup title="Nezaradené do playlistu" items={[notFound(3), invalid(4), ambiguous(5, [track(2)])]} />
      </>,
    );
    const groups = [...container.querySelectorAll<HTMLElement>(".report-group")];
    const toggles = groups.map((group) => group.querySelector<HTMLButtonElement>("button.report-group-toggle")!);
    expect(groups.map((group, i) => [group.className, toggles[i].getAttribute("aria-expanded")])).toEqual([
      ["report-group report-found", "false"],
      ["report-group report-duplicate", "true"],
      ["report-group report-not-found", "true"],
    ]);
    expect(toggles[0].textContent).toBe("Zaradené skladby1");
    expect(groups[0].querySelector(".report-row")).toBeNull();
    fireEvent.click(toggles[0]);
    expect(toggles[0].getAttribute("aria-expanded")).toBe("true");
    expect(document.getElementById(toggles[0].getAttribute("aria-controls")!)!.contains(groups[0].querySelector(".report-rows"))).toBe(true);
    expect(groups[0].querySelector(".report-row span")!.textContent).toBe("Music/one.mp3");
    expect(groups[0].querySelector(".track-badges")).not.toBeNull();
    expect(groups[2].querySelectorAll(".report-row")).toHaveLength(3);
    expect(groups[2].querySelector(".report-row strong")!.textContent).toBe("Artist 3 - Title 3");
    expect(groups[2].querySelector(".track-badges")).toBeNull();
    fireEvent.click(toggles[2]);
    expect([toggles[2].getAttribute("aria-expanded"), groups[2].querySelector(".report-row")]).toEqual(["false", null]);
  });
});
