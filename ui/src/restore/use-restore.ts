// The restore of a backup archive onto a drive or folder: the archive
// chosen and what it holds, the target, and the outcome. The backend
// checks, restores and rolls back; the page chooses, shows and confirms.
import { useCallback, useState } from "react";

import type { Busy } from "../app/use-busy";
import { mapErrorMessage } from "../errors/map-error-message";
import type { Language } from "../i18n/languages";
import { inspectBackupArchive, pickBackupArchive, pickRestoreTarget, restoreBackupArchive } from "../platform/commands";
import type { BackupInspection, RestoreResult } from "../platform/records";

export type Restore = {
  restoreInfo: BackupInspection | null;
  restoreTargetPath: string; // empty while none is chosen
  restoreResult: RestoreResult | null;
  restoreError: string | null; // already mapped
  chooseBackupArchive: () => Promise<void>;
  chooseRestoreTarget: () => Promise<void>;
  runRestore: () => Promise<void>;
  closeRestoreDialog: () => void;
  // A language change: the error was mapped in the previous language.
  clearRestoreError: () => void;
};

export function useRestore(
  runBusy: Busy["runBusy"],
  languageRef: { readonly current: Language },
  detectMedia: () => Promise<void>,
): Restore {
  const [restoreInfo, setRestoreInfo] = useState<BackupInspection | null>(null);
  const [restoreTargetPath, setRestoreTargetPath] = useState("");
  const [restoreResult, setRestoreResult] = useState<RestoreResult | null>(null);
  const [restoreError, setRestoreError] = useState<string | null>(null);

  const showError = useCallback(
    (error: unknown) => setRestoreError(mapErrorMessage(error, languageRef.current)),
    [languageRef],
  );

  // No busy state while the native dialog is open. A failure keeps the
  // archive and target chosen before.
  const chooseBackupArchive = useCallback(async () => {
    setRestoreError(null);
    setRestoreResult(null);
    try {
      const path = await pickBackupArchive(languageRef.current);
      if (!path) return;
      const info = await inspectBackupArchive(path);
      setRestoreInfo(info);
      // A new archive always needs a new choice of target.
      setRestoreTargetPath("");
    } catch (error) {
      showError(error);
    }
  }, [languageRef, showError]);

  const chooseRestoreTarget = useCallback(async () => {
    setRestoreError(null);
    try {
      const path = await pickRestoreTarget(languageRef.current);
      if (path) setRestoreTargetPath(path);
    } catch (error) {
      showError(error);
    }
  }, [languageRef, showError]);

  // The drives' content has changed after a restore, so they are detected
  // anew; after a failure the backend's rollback decides what is left and
  // nothing else is called.
  const runRestore = useCallback(async () => {
    if (!restoreInfo || !restoreTargetPath) return;
    setRestoreError(null);
    await runBusy("restoring", async () => {
      let result: RestoreResult;
      try {
        result = await restoreBackupArchive(restoreInfo.path, restoreTargetPath);
      } catch (error) {
        showError(error);
        return;
      }
      setRestoreResult(result);
      await detectMedia();
    });
  }, [restoreInfo, restoreTargetPath, runBusy, showError, detectMedia]);

  const closeRestoreDialog = useCallback(() => {
    setRestoreInfo(null);
    setRestoreTargetPath("");
    setRestoreResult(null);
    setRestoreError(null);
  }, []);

  const clearRestoreError = useCallback(() => setRestoreError(null), []);

  return {
    restoreInfo,
    restoreTargetPath,
    restoreResult,
    restoreError,
    chooseBackupArchive,
    chooseRestoreTarget,
    runRestore,
    closeRestoreDialog,
    clearRestoreError,
  };
}
