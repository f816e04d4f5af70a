// The fuzz entry point: the bytes become a base file, then every reader
// runs on it and the writers get the chance to refuse it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

#include "base/format.h"
#include "base/operations.h"
#include "platform/com_stream.h"
#include "platform/file.h"

namespace {

// The process id keeps fuzz processes that run side by side off each other's files. Within one
// process the same name comes back each time, so every input overwrites the last. An empty TMPDIR
// counts as unset.
std::string scratch(const char* what) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zb-fuzz-" + std::to_string(platform::process_id()) + what;
}

// Empty input skips the write and still succeeds once the file is open.
bool write_all(const std::string& path, const std::uint8_t* data, std::size_t size) {
  platform::File f = platform::File::create(path.c_str());
  return f.is_open() && (size == 0 || f.write_at(0, data, size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace b = zenkrn::base;
  const std::string base = scratch(".zb");
  if (!write_all(base, data, size)) return 0;

  b::BaseState state;
  TBaseFileInfo info;
  // Probes tried on every input, listed or not. 255 is the longest name that a one-byte length can
  // describe.
  std::vector<std::string> names = {"A", "B", "Z", "HELLO.TXT", std::string(255, 'X')};

  IStream* const* listing = nullptr;
  if (b::get_index(state, base.c_str(), &listing) == b::kDone && listing && *listing) {
    // Every listed name is looked up again; the listing must parse exactly.
    const std::string bytes = platform::read_rest(*listing);
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    // The listing is a 4-byte count, then for each entry a length byte, the name and 4 more bytes.
    std::size_t at = 4;
    const std::int32_t count = n >= 4 ? b::get_i32(p) : 0;
    for (std::int32_t i = 0; i < count && i < 64; ++i) {
      // The first test keeps p[at] inside the buffer. A 5-byte name at offset 4 needs 4 + 1 + 5 +
      // 4 = 14 bytes; with n = 13 this traps.
      if (at >= n || at + 1 + p[at] + 4 > n) __builtin_trap();
      names.emplace_back(reinterpret_cast<const char*>(p + at + 1), p[at]);
      at += 1 + p[at] + 4;
    }
  }
  b::remove_index(state);
  for (const std::string& name : names) {
    b::get_file(state, base.c_str(), name.c_str(), info);
    IStream* item = nullptr;
    // The stream is read and closed only after kDone; on other results item may still be null.
    if (b::open_item_stream(state, base.c_str(), name.c_str(), &item, info) == b::kDone) {
      char buf[64];
      item->Read(buf, sizeof buf, nullptr);
      b::close_item_stream(item);
    }
  }
  std::int32_t count = 0;
  b::enum_index(state, base.c_str(), &count, [](void*, const char*, std::int32_t) {}, nullptr);

  // Writers: a broken base is refused, a sound one stays readable.
  if (size < 4096) {
    // The last name is the last one listed, or the 255 X's when the listing gave none.
    b::delete_file(state, base.c_str(), names.back().c_str());
    TBaseFileInfo e{};
    e.where = 1;
    e.position = 1;
    e.size = 1;
    b::add_index_entry(state, base.c_str(), "FUZZ", e);
    b::get_file(state, base.c_str(), "FUZZ", info);
    const std::string dest = scratch(".out");
    b::extract_file(state, base.c_str(), names.back().c_str(), dest.c_str());
    platform::remove_file(dest.c_str());
  }
  platform::remove_file(base.c_str());
  return 0;
}
