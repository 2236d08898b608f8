// The shape of one language's translations: a map from the Slovak text of
// the page to the language's text, in six source tables. Only their merge
// is observable (translation-tables.ts); the split follows what each table
// holds: the shell and wizard frame, the screens, the About box, the report
// headings, the matching and update texts, the import overlay.
export type TextMap = Readonly<Record<string, string>>;

export type LanguageTables = {
  base: TextMap;
  screen: TextMap;
  about: TextMap;
  report: TextMap;
  matching: TextMap;
  progress: TextMap;
};
