// The window titles through which the capture script reports what it has
// read; a test gives them to the bridge's capture window to replay.
export const kCaptureTitlePrefix = "__VASKEL_SPOTIFY_CAPTURE__:";

// [position, artist, title] for each track.
export type CapturedTrack = [number, string, string];

export function captureTitle(kind: "batch" | "done", playlistName: string, expectedCount: number, tracks: CapturedTrack[] = []) {
  return `${kCaptureTitlePrefix}${JSON.stringify({
    kind,
    playlistName,
    expectedCount,
    tracks: tracks.map(([position, artist, title]) => ({ position, title, artist })),
  })}`;
}
