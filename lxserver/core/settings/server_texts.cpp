/*
 * Holds one constant text table per language and picks among them by language identifier. Both
 * functions return references to these tables, so callers may keep the address for the whole run,
 * as ServerState does in its texts pointer.
 */
#include "settings/server_texts.h"

namespace lxserver {
namespace {

// The initialisers are positional: each table must follow the member order of ServerTexts, and the
// speeds the order of the intervals.
const ServerTexts kEnglish = {
    "Settings",
    "Lookup interval",
    "Quick",
    {"Very Quick", "Quick", "Medium", "Slow"},
    "OK",
    "Exit",
    "Lexitip settings",
    "About...",
    "There is still one Lexitip book running. Close anyway?",
    "There are still %1 Lexitip books running. Close anyway?",
};

const ServerTexts kDanish = {
    "Indstillinger",
    "Opslags interval",
    "Hurtig",
    {"Meget hurtig", "Hurtig", "Middel", "Langsom"},
    "OK",
    "Afslut",
    "Lexitip indstillinger",
    "Om...",
    "Der kører stadig én Lexitip bog. Luk alligevel?",
    "Der kører stadig %1 Lexitip bøger. Luk alligevel?",
};

const ServerTexts kGerman = {
    "Einstellungen",
    "Nachschlagegeschwindigkeit :",
    "Schnell",
    {"Sehr schnell", "Schnell", "Mittel", "Langsam"},
    "OK",
    "Schließen",
    "Lexitip-Einstellungen",
    "Info...",
    "Ein Lexitip-Buch ist noch aktiv. Trotzdem schließen?",
    "Mehrere Lexitip-Bücher sind noch aktiv. Trotzdem schließen?",
};

const ServerTexts kSwedish = {
    "Inställningar",
    "Avläsningsintervall",
    "Korta",
    {"Mycket korta", "Korta", "Medel", "Långa"},
    "OK",
    "Avsluta",
    "Lexitip-inställningar",
    "Om...",
    "Lexitip används fortfarande av en applikation. Ska programmet stängas ändå?",
    "Lexitip används fortfarande av %1 applikationer. Ska programmet stängas ändå?",
};

}  // namespace

const ServerTexts& english_texts() { return kEnglish; }

const ServerTexts& texts_for_language(std::uint16_t language_id) {
  // The mask drops the sublanguage bits, so regional variants share a table: 0x0807 and 0x0407
  // both give 7, German.
  switch (language_id & 0xFF) {
    case 6:
      return kDanish;
    case 7:
      return kGerman;
    case 29:
      return kSwedish;
    default:
      return kEnglish;
  }
}

}  // namespace lxserver
