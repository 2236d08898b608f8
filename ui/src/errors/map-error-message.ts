// The message a failure is shown as: the raw text of a failed command is
// never shown. The error's words pick one of the fixed messages, the first
// rule that holds winning; the backend's messages keep these words where
// the category applies. Only the backend's own words count: what a message
// quotes of the user's (a playlist's or a track's name, a path) may hold
// any of them.
import type { Language } from "../i18n/languages";
import { type ErrorMessageKey, errorMessages } from "./error-messages";

const kCaptureCounts = /loaded=(\d+)\s+expected=(\d+)/i;

// "429" as an HTTP status: a number of its own, not digits of a longer
// number, of a path or file name, nor a line number ("line 429").
const kStatus429 = /(?<![\w./\\-])429(?![\w/\\-]|\.\w)/g;

function namesStatus429(lower: string): boolean {
  for (const match of lower.matchAll(kStatus429)) {
    if (!/\bline\s+$/.test(lower.slice(0, match.index))) return true;
  }
  return false;
}

const has = (lower: string, ...words: string[]) => words.some((word) => lower.includes(word));

// The name of the first folder or file on a path that lost bytes when it was
// made text: the one to rename.
const kUnusablePath = /^cannot use (.*): its name is not valid utf-8/is;

function unusableName(text: string): string {
  const path = kUnusablePath.exec(text)?.[1] ?? "";
  return path.split("/").find((name) => name.includes("\uFFFD")) ?? path;
}

// A name the backend quotes, from the first opening quote to the last
// closing one: a name may hold quotes of its own.
const kQuotedName = /“.*”/s;
// The pieces of a message between which a path cannot run on.
const kClauseEnd = /(:\s+|\.\s+|\.$)/;

// A clause without the paths it names: each runs from a word that begins
// with a slash to the last word of the clause that holds one, so that
// folders named with spaces go with it, and to the end in the text's last
// clause, where a name with spaces may end the path.
function withoutPaths(clause: string, last: boolean): string {
  const words = clause.match(/\s+|\S+/g) ?? [];
  const kept: string[] = [];
  for (let at = 0; at < words.length; at += 1) {
    if (!/^\(?\//.test(words[at])) {
      kept.push(words[at]);
      continue;
    }
    if (words[at].startsWith("(")) kept.push("(");
    let end = last ? words.length - 1 : at;
    for (let later = at + 1; later < words.length; later += 1) if (words[later].includes("/")) end = later;
    at = end;
  }
  return kept.join("");
}

// The text without what it quotes of the user's.
export function backendWords(text: string): string {
  // Clauses and the ends between them, in turn.
  const pieces = text.replace(kQuotedName, "“”").split(kClauseEnd);
  let last = pieces.length - 1;
  while (last > 0 && pieces[last] === "") last -= 2;
  return pieces.map((piece, index) => (index % 2 === 1 ? piece : withoutPaths(piece, index === last))).join("");
}

function category(lower: string): ErrorMessageKey {
  // Before every other rule: the path it names may hold any of their words.
  if (has(lower, "could not be found again under the same name")) return "nameNotUtf8";
  if (has(lower, "spotify_playlist_access")) return "spotifyAccess";
  if (has(lower, "spotify_auth")) return "spotifyAuth";
  if (namesStatus429(lower) || has(lower, "rate limit", "rate_limit", "quota_exceeded", "dočasne obmedzil")) {
    return "spotifyRateLimit";
  }
  if (has(lower, "spotify")) return "spotify";
  // The writer's report that the committed playlist failed its last check
  // names the backup to keep, and its idle check names the backup it came
  // after: neither is a failed backup.
  if (has(lower, "final verification failed", "could not be checked again")) return "writeUnverified";
  // A commit kept in the database's log names the backup not to restore.
  if (has(lower, "not yet merged")) return "writeUnmerged";
  if (has(lower, "already reserves the root playlist name")) return "nameReserved";
  if (has(lower, "kb free")) return "driveFull";
  if (has(lower, "became active after backup")) return "engine";
  if (has(lower, "backup", "restore", "archive")) return "backup";
  if (has(lower, "engine dj", "m.db", "database")) return "engine";
  return "generic";
}

const errorText = (error: unknown) => (typeof error === "string" ? error : String(error));

// Not toLocaleLowerCase: under a Turkish locale "SPOTIFY" would become
// "spotıfy" and no Spotify rule would hold.
export function errorMessageKey(error: unknown): ErrorMessageKey {
  const lower = backendWords(errorText(error)).toLowerCase();
  return lower.includes("spotify_scroll") ? "spotifyRateLimit" : category(lower);
}

export function mapErrorMessage(error: unknown, language: Language): string {
  const text = errorText(error);
  const key = errorMessageKey(text);
  const message = errorMessages[language][key];
  if (key === "nameNotUtf8") return message.replace("{name}", unusableName(text));
  // A capture that stopped short says how far it came.
  const words = backendWords(text);
  const counts = /spotify_scroll/i.test(words) ? kCaptureCounts.exec(words) : null;
  return counts ? `${message} (${counts[1]}/${counts[2]})` : message;
}
