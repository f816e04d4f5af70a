/*
 * Turns a combo box index into milliseconds through a bounds-checked table: 2 gives 250, -1 gives
 * nothing.
 */
#include "settings/intervals.h"

namespace lxserver {

std::optional<std::uint32_t> interval_for_item(int item) {
  static constexpr std::uint32_t kIntervals[] = {50, 100, 250, 400};
  if (item < 0 || item >= static_cast<int>(sizeof kIntervals / sizeof kIntervals[0]))
    return std::nullopt;
  return kIntervals[item];
}

}  // namespace lxserver
