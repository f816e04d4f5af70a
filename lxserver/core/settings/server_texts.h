// The server's visible texts in one language, and the choice of language
// from the system's default language identifier. Texts are UTF-8; the
// program converts them when it shows them.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace lxserver {

struct ServerTexts {
  std::string settings;       // gbSettings
  std::string interval;       // lbInterval
  std::string interval_text;  // cbInterval's text at start
  std::array<std::string, 4> speeds;  // cbInterval's items, fastest first
  std::string ok;             // butOK
  std::string exit;           // butCancel and the menu's last item
  std::string show_settings;  // the menu's default item
  std::string about;          // the menu's about item
  std::string single_book;    // close query, one book connected
  std::string many_books;     // close query, several; "%1" stands for the count
};

// Danish (6), German (7), Swedish (29) by the primary language (low 8 bits);
// English for any other language.
const ServerTexts& texts_for_language(std::uint16_t language_id);
const ServerTexts& english_texts();

}  // namespace lxserver
