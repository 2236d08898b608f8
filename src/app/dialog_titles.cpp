/*
 * Looks up a dialog's title in a constant table that has one row per purpose and one column per
 * language. dialog_title finds the row by its name, and language_column turns the page's language
 * code into the column. The two arrays are tied by position alone, so a language added to
 * kLanguages needs its title at the matching place in every row. The returned views point at
 * string literals and stay valid for the whole run.
 */
#include "app/dialog_titles.hpp"

#include <array>

namespace vaskel::app {

namespace {

// Columns: English, then the languages in kLanguages' order.
constexpr std::array<std::string_view, 8> kLanguages = {"sk", "de", "fr", "it", "es", "pl", "cs", "hu"};

struct Purpose {
  std::string_view name;
  // Index 0 plus the eight codes of kLanguages. A row with too few titles still compiles and ends
  // in empty views, so count them by hand.
  std::array<std::string_view, 9> titles;
};

// Callers pass these row names as literals, so renaming one here without its callers silently
// gives them the fallback title.
constexpr std::array<Purpose, 6> kTitles = {{
    {"media",
     {"Select the Engine DJ USB drive or Engine Library folder",
      "Vyber Engine DJ USB disk alebo priečinok Engine Library",
      "Engine-DJ-USB-Laufwerk oder Engine-Library-Ordner auswählen",
      "Sélectionner le lecteur USB Engine DJ ou le dossier Engine Library",
      "Seleziona l’unità USB Engine DJ o la cartella Engine Library",
      "Selecciona la unidad USB Engine DJ o la carpeta Engine Library",
      "Wybierz dysk USB Engine DJ lub folder Engine Library",
      "Vyber USB disk Engine DJ nebo složku Engine Library",
      "Válaszd ki az Engine DJ USB-meghajtót vagy az Engine Library mappát"}},
    {"trackList",
     {"Select a TXT track list", "Vyber TXT zoznam skladieb", "TXT-Titelliste auswählen",
      "Sélectionner la liste de titres TXT", "Seleziona l’elenco TXT dei brani",
      "Selecciona la lista TXT de pistas", "Wybierz listę utworów TXT", "Vyber seznam skladeb TXT",
      "Válaszd ki a TXT számlistát"}},
    {"missing",
     {"Save missing tracks", "Uložiť nenájdené skladby", "Nicht gefundene Titel speichern",
      "Enregistrer les titres introuvables", "Salva i brani non trovati",
      "Guardar pistas no encontradas", "Zapisz nieznalezione utwory", "Uložit nenalezené skladby",
      "Nem található számok mentése"}},
    {"backupSave",
     {"Save the Vaskel backup outside the source", "Uložiť zálohu Vaskel mimo zdroja",
      "Vaskel-Sicherung außerhalb der Quelle speichern",
      "Enregistrer la sauvegarde Vaskel hors de la source",
      "Salva il backup Vaskel fuori dall’origine", "Guardar la copia Vaskel fuera del origen",
      "Zapisz kopię Vaskel poza źródłem", "Uložit zálohu Vaskel mimo zdroj",
      "A Vaskel-mentés tárolása a forráson kívül"}},
    {"backupOpen",
     {"Select a Vaskel backup to restore", "Vyber zálohu Vaskel na obnovenie",
      "Vaskel-Sicherung zur Wiederherstellung auswählen",
      "Sélectionner la sauvegarde Vaskel à restaurer", "Seleziona il backup Vaskel da ripristinare",
      "Selecciona la copia Vaskel que se restaurará", "Wybierz kopię Vaskel do przywrócenia",
      "Vyber zálohu Vaskel k obnovení", "Válaszd ki a visszaállítandó Vaskel-mentést"}},
    {"restoreTarget",
     {"Select the Engine DJ source to restore", "Vyber Engine DJ zdroj na obnovenie",
      "Wiederherzustellende Engine-DJ-Quelle auswählen",
      "Sélectionner la source Engine DJ à restaurer", "Seleziona l’origine Engine DJ da ripristinare",
      "Selecciona el origen Engine DJ que se restaurará", "Wybierz źródło Engine DJ do przywrócenia",
      "Vyber zdroj Engine DJ k obnovení", "Válaszd ki a visszaállítandó Engine DJ-forrást"}},
}};

// 0 for English, else 1 + the index in kLanguages.
std::size_t language_column(const std::optional<std::string>& language) {
  // Only bare two-byte codes can match: "de-AT" has five bytes and gets English. Absence is tested
  // first because an empty optional must not be dereferenced.
  if (!language || language->size() != 2) return 0;
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    // "de" sits at index 1 and gives column 2, the German title. The comparison is case-sensitive,
    // so "DE" ends in English.
    if (*language == kLanguages[i]) return i + 1;
  }
  // "en" also arrives here, as kLanguages does not list it.
  return 0;
}

}  // namespace

std::string_view dialog_title(const std::optional<std::string>& language, std::string_view purpose) {
  for (const Purpose& row : kTitles) {
    // The column is at most 8, the last of the nine titles.
    if (row.name == purpose) return row.titles[language_column(language)];
  }
  return "Vaskel";
}

}  // namespace vaskel::app
