/*
 * Runs a table of language, purpose and expected title through dialog_title. The language selects
 * a set of titles and the purpose one title in it, both by exact match. A language that is absent,
 * empty or unknown falls back to English, while an unknown purpose gives the bare title Vaskel in
 * whatever language.
 */
#include "app/dialog_titles.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vaskel::app {
namespace {

// Neither case nor a shared beginning is forgiven: SK and eng get the English title, and Media is
// not media.
TEST(DialogTitle, ChoosesTheLanguageRowExactly) {
  struct Case {
    std::optional<std::string> language;
    std::string purpose;
    std::string title;
  };
  const std::string media_en = "Select the Engine DJ USB drive or Engine Library folder";
  const Case cases[] = {
      {std::nullopt, "media", media_en},
      {"", "media", media_en},
      {"en", "media", media_en},
      {"eng", "media", media_en},
      {"SK", "media", media_en},
      {"xx", "media", media_en},
      {"sk", "media", "Vyber Engine DJ USB disk alebo priečinok Engine Library"},
      {"de", "trackList", "TXT-Titelliste auswählen"},
      {"fr", "missing", "Enregistrer les titres introuvables"},
      {"it", "backupSave", "Salva il backup Vaskel fuori dall’origine"},
      {"es", "backupOpen", "Selecciona la copia Vaskel que se restaurará"},
      {"pl", "restoreTarget", "Wybierz źródło Engine DJ do przywrócenia"},
      {"cs", "trackList", "Vyber seznam skladeb TXT"},
      {"hu", "media", "Válaszd ki az Engine DJ USB-meghajtót vagy az Engine Library mappát"},
      {std::nullopt, "backupOpen", "Select a Vaskel backup to restore"},
      {"hu", "backupSave", "A Vaskel-mentés tárolása a forráson kívül"},
      {"de", "Media", "Vaskel"},
      {std::nullopt, "", "Vaskel"},
      {"sk", "folder", "Vaskel"},
  };
  for (const Case& c : cases) {
    // Shows an absent language as (none), so that it can be told from the empty one.
    SCOPED_TRACE(c.language.value_or("(none)") + " / " + c.purpose);
    EXPECT_EQ(dialog_title(c.language, c.purpose), c.title);
  }
}

}  // namespace
}  // namespace vaskel::app
