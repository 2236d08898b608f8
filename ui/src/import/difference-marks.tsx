// A text with the pieces that hold a word missing from another text marked.
import { Fragment } from "react";

import "./difference-marks.css";

// The words of a text: accents and letter case left out, cut at every run
// of characters that are neither letters nor numbers.
export function wordSet(text: string): Set<string> {
  const folded = text.normalize("NFKD").replace(/\p{M}/gu, "").toLocaleLowerCase();
  return new Set(folded.split(/[^\p{L}\p{N}]+/u).filter((word) => word !== ""));
}

// White space and the punctuation between words, each run a piece of its
// own, so that the pieces put together give the text unchanged.
const kSeparators = /(\s+|[()[\]{},;:/–—-]+)/u;

export function differencePieces(value: string, comparedTo: string): { text: string; marked: boolean }[] {
  const known = wordSet(comparedTo);
  return value
    .split(kSeparators)
    .filter((piece) => piece !== "")
    .map((text) => ({ text, marked: [...wordSet(text)].some((word) => !known.has(word)) }));
}

export function DifferenceMarks(props: { value: string; comparedTo: string; tone: "requested" | "library" }) {
  return (
    <>
      {differencePieces(props.value, props.comparedTo).map((piece, index) =>
        piece.marked ? (
          <mark key={index} className={`difference-token ${props.tone}`}>
            {piece.text}
          </mark>
        ) : (
          <Fragment key={index}>{piece.text}</Fragment>
        ),
      )}
    </>
  );
}
