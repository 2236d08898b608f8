// One run of the import preview with its progress going to the store.
import { Channel } from "../platform/bridge";
import { type PreviewArguments, previewPlaylistImport } from "../platform/commands";
import type { ImportPreview, ImportProgress } from "../platform/records";
import { kPreparing, type ProgressStore } from "./progress-store";

// Messages that arrive after the call has answered belong to a finished
// run: they must not touch the store that the next run already uses.
export async function runImportPreview(store: ProgressStore, args: PreviewArguments): Promise<ImportPreview> {
  store.set(kPreparing);
  let open = true;
  const channel = new Channel<ImportProgress>((message) => {
    if (open) store.set(message);
  });
  try {
    return await previewPlaylistImport(args, channel);
  } finally {
    open = false;
  }
}
