/*
 * Applies an interval choice to the watch timer and opens the about link through the ports. The
 * link is checked on a lower-case copy but opened in its original spelling. A refused link or a
 * missing selection ends silently.
 */
#include "settings/settings_box.h"

#include <algorithm>
#include <cctype>

#include "settings/intervals.h"

namespace lxserver {
namespace {

// The unsigned char parameter matters: tolower is undefined for negative char values, which bytes
// above 0x7F can be.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool is_web_address(const std::string& link) {
  return starts_with(link, "http://") || starts_with(link, "https://") ||
         starts_with(link, "mailto:");
}

// File types the shell runs rather than opens.
bool is_program(const std::string& link) {
  // Entries are lower case and include the dot because the whole extension is compared with an
  // already lowered link.
  static const char* const kRun[] = {".exe", ".com", ".bat", ".cmd", ".pif", ".scr",
                                     ".lnk", ".vbs", ".vbe", ".js",  ".jse", ".wsf",
                                     ".wsh", ".msi", ".msp", ".cpl", ".hta", ".reg",
                                     ".inf", ".ps1", ".jar", ".url", ".application"};
  const std::size_t dot = link.find_last_of('.');
  const std::size_t slash = link.find_last_of("\\/");
  // A name without an extension counts as a program; in C:\docs.v2\readme the last dot (7)
  // precedes the last slash (10), so it has none.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return true;
  const std::string ext = link.substr(dot);
  return std::any_of(std::begin(kRun), std::end(kRun), [&](const char* e) { return ext == e; });
}

}  // namespace

void on_interval_change(Ports& ports, int item) {
  if (auto ms = interval_for_item(item)) ports.form.set_watch_interval(*ms);
}

void on_about(const ServerState& state, Ports& ports) {
  if (about_link_is_openable(state.about_link)) ports.system.open_document(state.about_link);
}

bool about_link_is_openable(const std::string& link) {
  if (link.empty()) return false;
  // Quotes and control characters would let the text carry a command line.
  if (std::any_of(link.begin(), link.end(),
                  [](unsigned char c) { return c < 0x20 || c == 0x7F || c == '"'; }))
    return false;
  const std::string l = lower(link);
  if (is_web_address(l)) return l.find(' ') == std::string::npos;
  // Web addresses have returned by now, so any remaining scheme with :// is refused.
  if (l.find("://") != std::string::npos || starts_with(l, "shell:")) return false;
  return !is_program(l);
}

}  // namespace lxserver
