/*
 * Builds the keys that identify loaded bitmaps and keeps the entries in an intrusive doubly linked
 * list. The links live in the entries themselves, and nothing here allocates or frees an entry.
 */
#include "display/entry_list.h"

#include <cstddef>

namespace zenkrn::display {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string entry_key(std::string_view file_name, int32_t width, int32_t height) {
  std::string key = lower_case(file_name);
  // "Logo.bmp" at 64 by 32 becomes "logo.bmp::64X32". The sum is taken in 64 bits so that large
  // sizes cannot overflow.
  if (int64_t{width} + height != 0) key += "::" + std::to_string(width) + "X" + std::to_string(height);
  return key;
}

// Without "::" find gives npos and substr returns the whole key. The view points into the caller's
// text.
std::string_view key_file_name(std::string_view key) { return key.substr(0, key.find("::")); }

TBitmapEntry* find_entry(TBitmapEntry* head, std::string_view key, std::string_view base) {
  for (TBitmapEntry* e = head; e != nullptr; e = e->next)
    if (equal_ignoring_case(e->key, key) && equal_ignoring_case(e->base, base)) return e;
  return nullptr;
}

void link_at_head(TBitmapEntry*& head, TBitmapEntry* entry) {
  entry->previous = nullptr;
  entry->next = head;
  if (head != nullptr) head->previous = entry;
  head = entry;
}

void unlink(TBitmapEntry*& head, TBitmapEntry* entry) {
  if (entry->previous != nullptr) {
    entry->previous->next = entry->next;
  } else if (head == entry) {
    head = entry->next;
  } else {
    return;  // not in this list
  }
  if (entry->next != nullptr) entry->next->previous = entry->previous;
  // Cleared links make a second unlink of the same entry do nothing.
  entry->previous = entry->next = nullptr;
}

}  // namespace zenkrn::display
