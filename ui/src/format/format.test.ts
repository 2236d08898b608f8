import { describe, expect, it } from "vitest";

import { formatBytes } from "./format-bytes";
import { formatDuration } from "./format-duration";
import { formatCount, formatDateTime, formatLastPlayed, formatNumberIn } from "./number-formats";

describe("formatBytes", () => {
  const cases: { bytes: number | null | undefined; text: string }[] = [
    { bytes: 0, text: "0 B" },
    { bytes: -5, text: "0 B" },
    { bytes: null, text: "0 B" },
    { bytes: undefined, text: "0 B" },
    { bytes: Number.NaN, text: "0 B" },
    { bytes: Number.POSITIVE_INFINITY, text: "0 B" },
    { bytes: 1, text: "1 B" },
    { bytes: 1023, text: "1023 B" },
    { bytes: 1024, text: "1.0 KB" },
    { bytes: 1536, text: "1.5 KB" },
    { bytes: 1_048_575, text: "1024.0 KB" },
    { bytes: 1024 ** 2, text: "1.0 MB" },
    { bytes: 1024 ** 3, text: "1.0 GB" },
    { bytes: 5 * 1024 ** 4, text: "5.0 TB" },
    { bytes: 1024 ** 5, text: "1024.0 TB" },
  ];
  for (const { bytes, text } of cases) {
    it(`writes ${bytes} as ${text}`, () => expect(formatBytes(bytes)).toBe(text));
  }
});

describe("formatDuration", () => {
  const cases: { seconds: number | null; text: string }[] = [
    { seconds: null, text: "—" },
    { seconds: -1, text: "—" },
    { seconds: 0, text: "0:00" },
    { seconds: 59, text: "0:59" },
    { seconds: 61, text: "1:01" },
    { seconds: 187, text: "3:07" },
    { seconds: 3600, text: "60:00" },
  ];
  for (const { seconds, text } of cases) {
    it(`writes ${seconds} as ${text}`, () => expect(formatDuration(seconds)).toBe(text));
  }
});

describe("number formats", () => {
  it("write numbers as each locale does, with its own separators", () => {
    for (const locale of ["sk-SK", "en-US", "de-DE", "fr-FR", "it-IT", "es-ES", "pl-PL", "cs-CZ", "hu-HU"]) {
      for (const value of [0, 999, 1234, 12345, 1234567]) {
        expect(formatNumberIn(locale, value)).toBe(new Intl.NumberFormat(locale).format(value));
      }
    }
    expect(formatNumberIn("en-US", 1234567)).toBe("1,234,567");
    expect(formatNumberIn("de-DE", 1234567)).toBe("1.234.567");
  });

  it("write counts, dates and last plays in the web view's default locale", () => {
    expect(formatCount(1234567)).toBe((1234567).toLocaleString());
    const date = new Date("2026-01-02T03:04:05Z");
    expect(formatDateTime(date)).toBe(date.toLocaleString());
    expect(formatLastPlayed(date.getTime() / 1000)).toBe(
      date.toLocaleString(undefined, { year: "numeric", month: "2-digit", day: "2-digit", hour: "2-digit", minute: "2-digit" }),
    );
  });
});
