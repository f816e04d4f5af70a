/*
 * Checks how the server picks its texts by language id and its watch interval by list item.
 * Language lookup goes by the primary language and falls back to English, so it gives a complete
 * set of texts for ids it doesn't know. Interval lookup has no fallback: an item outside 0 to 3
 * gives no value, and the caller has to handle that.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "settings/intervals.h"
#include "settings/server_texts.h"

using namespace lxserver;

namespace {

struct LanguageCase {
  std::uint16_t language_id;
  const char* exit;  // the exit caption tells the languages apart
};

TEST(ServerTexts, LanguageFollowsThePrimaryLanguage) {
  // The primary language is the low ten bits of the id. 0x0407, 0x0807 and 0x0C07 all leave 7 and
  // so share the German texts.
  const LanguageCase cases[] = {
      {0x0406, "Afslut"},    {0x0407, "Schließen"}, {0x0807, "Schließen"},
      {0x0C07, "Schließen"}, {0x041D, "Avsluta"},   {0x081D, "Avsluta"},
      {0x0409, "Exit"},      {0x0809, "Exit"},      {0x0414, "Exit"},  // Norwegian
      {0x0814, "Exit"},      {0x040B, "Exit"},      {0x0000, "Exit"},  // Finnish, neutral
      {0x0416, "Exit"},      {0xFFFF, "Exit"},
  };
  for (const LanguageCase& c : cases)
    EXPECT_EQ(texts_for_language(c.language_id).exit, c.exit) << std::hex << c.language_id;
}

TEST(ServerTexts, EveryLanguageIsComplete) {
  for (std::uint16_t id : {0x0406, 0x0407, 0x041D, 0x0409}) {
    const ServerTexts& t = texts_for_language(id);
    for (const std::string* s : {&t.settings, &t.interval, &t.interval_text, &t.ok, &t.exit,
                                 &t.show_settings, &t.about, &t.single_book, &t.many_books})
      EXPECT_FALSE(s->empty()) << std::hex << id;
    for (const std::string& s : t.speeds) EXPECT_FALSE(s.empty()) << std::hex << id;
    // The box starts showing the second speed's text.
    EXPECT_EQ(t.interval_text, t.speeds[kStartIntervalItem]) << std::hex << id;
  }
  // Compares addresses: both calls must return the same object, not just equal texts.
  EXPECT_EQ(&english_texts(), &texts_for_language(0x0409));
}

TEST(ServerTexts, TextsAreUtf8AsWritten) {
  // The escapes spell out the UTF-8 bytes, so the expected value doesn't depend on how the
  // compiler reads this source.
  EXPECT_EQ(texts_for_language(0x041D).speeds[3], "L\xC3\xA5nga");
  EXPECT_EQ(texts_for_language(0x0406).single_book,
            "Der k\xC3\xB8rer stadig \xC3\xA9n Lexitip bog. Luk alligevel?");
  EXPECT_EQ(texts_for_language(0x0407).many_books.find("%1"), std::string::npos);
}

TEST(Intervals, ItemsMapToTheirIntervals) {
  const struct {
    int item;
    std::optional<std::uint32_t> ms;
  } cases[] = {{0, 50}, {1, 100}, {2, 250}, {3, 400}, {-1, std::nullopt}, {4, std::nullopt},
               {-2147483647 - 1, std::nullopt}};
  // The last case is the smallest int, an extreme that must be rejected like -1 and 4, without
  // being used as an index.
  for (const auto& c : cases) EXPECT_EQ(interval_for_item(c.item), c.ms) << c.item;
}

}  // namespace
