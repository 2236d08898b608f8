// A track length in whole seconds as minutes and seconds ("3:07"); hours
// are not split off. No length, or a negative one, is an em dash.
export function formatDuration(seconds: number | null): string {
  if (seconds === null || seconds < 0) return "—";
  const minutes = Math.floor(seconds / 60);
  return `${minutes}:${String(seconds % 60).padStart(2, "0")}`;
}
