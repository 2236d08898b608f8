// The one long operation in progress, and the busy line that names it.
export type BusyState =
  | "idle"
  | "detecting"
  | "inspecting"
  | "loading-playlist"
  | "choosing-list"
  | "reading-list"
  | "reading-spotify"
  | "backing-up"
  | "creating-playlist"
  | "saving-not-found"
  | "restoring";

// No line while a native dialog is open ("choosing-list") or while the
// backup splash shows ("backing-up").
export const busyTexts: Readonly<Record<BusyState, string | null>> = {
  idle: null,
  detecting: "Hľadám pripojené Engine DJ médiá…",
  inspecting: "Overujem databázu a načítavam playlisty…",
  "loading-playlist": "Načítavam skladby playlistu…",
  "choosing-list": null,
  "reading-list": "Porovnávam skladby s lokálnou knižnicou…",
  "reading-spotify": "Načítavam Spotify playlist a porovnávam ho s kolekciou…",
  "backing-up": null,
  "creating-playlist": "Vytváram playlist a overujem databázu…",
  "saving-not-found": "Ukladám zoznam nenájdených skladieb…",
  restoring: "Obnovujem pôvodný obsah zdroja zo zálohy…",
};
