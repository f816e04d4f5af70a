// The lookup interval choices of the settings box. The choice is not
// stored: every start watches at 250 ms.
#pragma once
#include <cstdint>
#include <optional>

namespace lxserver {

constexpr std::uint32_t kStartWatchInterval = 250;  // ms
// The item whose text the box shows at start (the second speed name).
constexpr int kStartIntervalItem = 1;

// 50, 100, 250, 400 ms for items 0 to 3; nothing for no selection (-1,
// text typed into the box) or any other index.
std::optional<std::uint32_t> interval_for_item(int item);

}  // namespace lxserver
