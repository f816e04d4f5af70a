/*
 * Drives the settings box handlers through the server doubles. A chosen item goes through the
 * interval table to the form's watch timer, and an About click hands the configured link to the
 * system only if the link passes the check. The final table tests that check by itself, without a
 * fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_fakes.h"
#include "settings/settings_box.h"

using namespace lxserver;
using namespace lxserver_fakes;

namespace {

class SettingsBox : public ServerFixture {};

TEST_F(SettingsBox, ChosenItemSetsTheWatchInterval) {
  start();
  on_interval_change(ports_, 0);
  EXPECT_EQ(form_.watch_interval, 50u);
  on_interval_change(ports_, 3);
  EXPECT_EQ(form_.watch_interval, 400u);
  // Typed text (no item) and wild indexes change nothing.
  for (int item : {-1, 4, 1000}) {
    on_interval_change(ports_, item);
    // The 400 from item 3 must survive, so an unknown item neither resets the interval nor sets it
    // to zero.
    EXPECT_EQ(form_.watch_interval, 400u) << item;
  }
  EXPECT_TRUE(form_.watch_enabled);
}

TEST_F(SettingsBox, AboutOpensTheConfiguredLink) {
  start();
  on_about(state_, ports_);
  system_.open_succeeds = false;  // a failing shell gives no message
  on_about(state_, ports_);
  EXPECT_EQ(system_.opened, (std::vector<std::string>{"http://example.invalid/about",
                                                      "http://example.invalid/about"}));
  EXPECT_TRUE(form_.reports.empty());
}

TEST_F(SettingsBox, EmptyOrRefusedLinkOpensNothing) {
  for (const char* link : {"", "C:\\Windows\\notepad.exe"}) {
    // Set directly, without start(), so that the link under test is used and not the one the
    // system double supplies.
    state_.about_link = link;
    on_about(state_, ports_);
  }
  EXPECT_TRUE(system_.opened.empty());
  EXPECT_TRUE(form_.reports.empty());
}

TEST(AboutLink, OnlyAddressesAndDocumentsAreOpened) {
  // Addresses pass by scheme and files by type, both regardless of case, as "HTTPS:" and
  // "setup.BAT" show. A blank is accepted in a file path but not in a web address.
  const struct {
    const char* link;
    bool open;
  } cases[] = {
      {"http://www.example.com/lexitip", true},
      {"HTTPS://example.com/a?b=c", true},
      {"mailto:info@example.com", true},
      {"C:\\Program Files\\Lexitip\\about.htm", true},
      {"about.pdf", true},
      {"", false},
      {"C:\\Windows\\system32\\cmd.exe", false},
      {"cmd.exe /c del *", false},
      {"\"C:\\x.exe\" -evil", false},
      {"setup.BAT", false},
      {"C:\\Windows", false},  // no file type: a folder or a program
      {"http://example.com/a b.exe -x", false},
      {"file://server/share/x.exe", false},
      {"javascript:alert(1)", false},
      {"shell:startup", false},
      {"http://example.com/\r\nx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(about_link_is_openable(c.link), c.open) << c.link;
}

}  // namespace
