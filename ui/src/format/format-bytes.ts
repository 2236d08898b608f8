// A size in bytes in binary units. The unit is chosen before rounding, so
// a value just under the next power of 1024 can read 1024.0 of the smaller
// unit; the decimal mark is a point in every language.
const kUnits = ["B", "KB", "MB", "GB", "TB"];

export function formatBytes(bytes: number | null | undefined): string {
  if (typeof bytes !== "number" || !Number.isFinite(bytes) || bytes <= 0) return "0 B";
  const unit = Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), kUnits.length - 1);
  const value = bytes / 1024 ** unit;
  return `${unit === 0 ? value.toFixed(0) : value.toFixed(1)} ${kUnits[unit]}`;
}
