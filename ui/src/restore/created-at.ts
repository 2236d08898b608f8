import { formatDateTime } from "../format/number-formats";

// When a backup was made, in the web view's default locale. The manifest's
// text is the archive's own: one that is no date is shown as it stands
// rather than breaking the dialog.
export function formatCreatedAt(text: string): string {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : formatDateTime(date);
}
