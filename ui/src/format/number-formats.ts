// Locale-aware formatting through Intl formatters made once and kept:
// building one per call (as toLocaleString does) costs tens of
// microseconds, which adds up over a table of thousands of rows.
const defaultNumbers = new Intl.NumberFormat();
const localeNumbers = new Map<string, Intl.NumberFormat>();
const dateTimes = new Intl.DateTimeFormat(undefined, {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "numeric",
  minute: "numeric",
  second: "numeric",
});
const lastPlayedTimes = new Intl.DateTimeFormat(undefined, {
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
});

// A count with the digit grouping of the web view's default locale.
export function formatCount(value: number): string {
  return defaultNumbers.format(value);
}

// A number as `locale` writes it (the language's locale, not the web view's).
export function formatNumberIn(locale: string, value: number): string {
  let format = localeNumbers.get(locale);
  if (!format) localeNumbers.set(locale, (format = new Intl.NumberFormat(locale)));
  return format.format(value);
}

// A date and time in the web view's default locale.
export function formatDateTime(date: Date): string {
  return dateTimes.format(date);
}

// A track's last play, given in seconds since 1970-01-01 UTC, with numeric
// year and two-digit month, day, hour and minute.
export function formatLastPlayed(seconds: number): string {
  return lastPlayedTimes.format(new Date(seconds * 1000));
}
