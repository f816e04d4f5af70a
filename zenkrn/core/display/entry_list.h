// The display's list of bitmap entries and the keys under which loaded
// bitmaps are shared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "display/entry.h"

namespace zenkrn::display {

// The file name in lower case; with a size (width + height not 0) followed
// by "::", the width, "X" and the height, so that another size of the same
// file is another entry.
std::string entry_key(std::string_view file_name, int32_t width, int32_t height);

// The file name part of a key: everything before its first "::".
std::string_view key_file_name(std::string_view key);

std::string lower_case(std::string_view text);
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The list's entry with that key and base (letter case ignored), or null.
TBitmapEntry* find_entry(TBitmapEntry* head, std::string_view key, std::string_view base);

// New entries go to the head.
void link_at_head(TBitmapEntry*& head, TBitmapEntry* entry);
// Takes the entry out (the head moves on when it was the head); an entry
// that was never linked is left alone.
void unlink(TBitmapEntry*& head, TBitmapEntry* entry);

}  // namespace zenkrn::display
