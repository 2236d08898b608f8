import { ArrowLeft, FileText, FileUp, Link2, LoaderCircle, Music2 } from "lucide-react";
import { useId } from "react";

import "./source-step.css";
import { MatchPreferencesBox } from "./match-preferences-box";
import type { ImportWizardProps } from "./wizard-props";

type SourceStepProps = Pick<
  ImportWizardProps,
  | "importSource"
  | "spotifyUrl"
  | "selectedFile"
  | "preferences"
  | "busy"
  | "onImportSourceChange"
  | "onSpotifyUrlChange"
  | "onPreferencesChange"
  | "onLoadSpotify"
  | "onChooseFile"
  | "onBack"
>;

function SpotifySource(props: SourceStepProps) {
  const inputId = useId();
  return (
    <div className="spotify-source">
      <div className="spotify-source-icon">
        <Music2 size={22} aria-hidden="true" />
      </div>
      <div className="spotify-source-copy">
        <strong>Verejný Spotify playlist</strong>
        <span>Vaskel automaticky odskroluje celý playlist podľa počtu skladieb v hlavičke</span>
      </div>
      <div className="spotify-url-row">
        <label htmlFor={inputId}>Spotify odkaz</label>
        <div className="spotify-url-input">
          <Link2 size={16} aria-hidden="true" />
          <input
            id={inputId}
            type="url"
            autoFocus
            disabled={props.busy}
            placeholder="https://open.spotify.com/playlist/…"
            value={props.spotifyUrl}
            onChange={(event) => props.onSpotifyUrlChange(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter" && props.spotifyUrl.trim() !== "") props.onLoadSpotify();
            }}
          />
        </div>
        <p>Hudba sa nesťahuje — názvy skladieb a interpreti sa iba porovnajú s obsahom vybraného Engine DJ USB.</p>
        <p>Načíta sa najviac prvých 500 skladieb.</p>
      </div>
    </div>
  );
}

export function SourceStep(props: SourceStepProps) {
  const { importSource, selectedFile, busy } = props;
  const spotify = selectedFile?.sourceKind === "spotify";
  return (
    <>
      <div className="wizard-body">
        <div className="source-tabs" role="tablist" aria-label="Zdroj skladieb">
          <button
            type="button"
            role="tab"
            aria-selected={importSource === "spotify"}
            className={importSource === "spotify" ? "active spotify" : undefined}
            disabled={busy}
            onClick={() => props.onImportSourceChange("spotify")}
          >
            <Music2 size={16} aria-hidden="true" />
            Spotify odkaz
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={importSource === "txt"}
            className={importSource === "txt" ? "active" : undefined}
            disabled={busy}
            onClick={() => props.onImportSourceChange("txt")}
          >
            <FileText size={16} aria-hidden="true" />
            TXT súbor
          </button>
        </div>
        {importSource === "txt" ? (
          <button type="button" className="file-drop" disabled={busy} onClick={props.onChooseFile}>
            {busy ? (
              <LoaderCircle className="spin" size={34} aria-hidden="true" />
            ) : (
              <FileUp size={34} aria-hidden="true" />
            )}
            <strong>Vybrať TXT súbor</strong>
            <span>Jeden riadok = Interpret - Názov skladby</span>
          </button>
        ) : (
          <SpotifySource {...props} />
        )}
        {selectedFile && (
          <div className="selected-file">
            {spotify ? <Music2 size={17} aria-hidden="true" /> : <FileText size={17} aria-hidden="true" />}
            <span translate="no">{selectedFile.fileName}</span>
            <small>
              {selectedFile.lineCount} {spotify ? "skladieb" : "neprázdnych riadkov"}
            </small>
          </div>
        )}
        <MatchPreferencesBox value={props.preferences} disabled={busy} onChange={props.onPreferencesChange} />
      </div>
      <div className="wizard-footer">
        <button type="button" className="button secondary" disabled={busy} onClick={props.onBack}>
          <ArrowLeft size={17} aria-hidden="true" />
          Späť
        </button>
        {importSource === "txt" ? (
          <button type="button" className="button primary" disabled={busy} onClick={props.onChooseFile}>
            <FileUp size={17} aria-hidden="true" />
            Vybrať TXT
          </button>
        ) : (
          <button
            type="button"
            className="button spotify-button"
            disabled={busy || props.spotifyUrl.trim() === ""}
            onClick={props.onLoadSpotify}
          >
            <Music2 size={17} aria-hidden="true" />
            Načítať Spotify
          </button>
        )}
      </div>
    </>
  );
}
