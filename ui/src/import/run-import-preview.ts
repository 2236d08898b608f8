// One run of the import preview with its progress going to the store.
import { Channel } from "../platform/bridge";
import { type PreviewArguments, previewPlaylistImport } from "../platform/commands";
import type { ImportPreview, ImportProgress } from "../platform/records";
import { kPreparing, type ProgressStore } from "./progress-store";

// The bridge closes the channel when the call answers, so a late message
// of a finished run never reaches the store that the next run uses.
export function runImportPreview(store: ProgressStore, args: PreviewArguments): Promise<ImportPreview> {
  store.set(kPreparing);
  return previewPlaylistImport(args, new Channel<ImportProgress>((message) => store.set(message)));
}
