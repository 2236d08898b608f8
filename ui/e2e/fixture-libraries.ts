// Small Engine DJ libraries on disk for the browser tests, made by the
// build's fixture tool from the real Engine DJ schemas with the same
// builder as the native tests.
import { spawnSync } from "node:child_process";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const buildDir = resolve(process.env.VASKEL_BUILD_DIR ?? fileURLToPath(new URL("../../build", import.meta.url)));

export type FixtureTrack = {
  title?: string | null;
  artist?: string | null;
  album?: string | null;
  length?: number | null;
  available?: boolean;
  audio?: boolean; // a small real MP3 file at the track's path
};

// `tracks` are track numbers, from 1, into the library's track list.
export type FixturePlaylist = {
  title: string;
  tracks?: number[];
  persisted?: boolean;
  children?: FixturePlaylist[];
};

export type FixtureLibrary = {
  schema?: "3.0.2" | "3.0.1" | "2.21.2" | "minimal";
  tracks?: FixtureTrack[];
  playlists?: FixturePlaylist[];
  // Files to write below the media root, by relative path.
  files?: Record<string, string>;
  // False: Database2 holds only a history database.
  mainDatabase?: boolean;
};

// Makes the media root `root` (which must not exist yet) holding the
// library described by `spec`; answers `root`.
export function makeFixtureLibrary(root: string, spec: FixtureLibrary): string {
  const made = spawnSync(join(buildDir, "tests", "vaskel-make-fixture-library"), [root], {
    input: JSON.stringify(spec),
    encoding: "utf8",
  });
  if (made.status !== 0) throw new Error(`cannot make the fixture library ${root}: ${made.stderr || made.error}`);
  return root;
}

// A database backup archive of the library at `root`, made by the backend
// itself, as the import's backup step makes one; answers `destination`.
export function makeBackupArchive(root: string, destination: string): string {
  const made = spawnSync(
    join(buildDir, "vaskel-invoke"),
    ["create_backup_archive", JSON.stringify({ root, destination, mode: "database" })],
    { encoding: "utf8" },
  );
  if (made.status !== 0) throw new Error(`cannot make the backup archive: ${made.stdout} ${made.stderr}`);
  return destination;
}
