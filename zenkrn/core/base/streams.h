// The streams handed across the interface: a read-only file stream over a
// base (an opened item) and the in-memory index listing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "zenkrn.h"

namespace zenkrn::base {

struct FileStream : ZenStream {
  FileStream(platform::File f, std::int64_t start);
  platform::File file;
  std::int64_t position = 0;
};

struct MemoryStream : ZenStream {
  explicit MemoryStream(std::string data);
  std::string bytes;
  std::int64_t position = 0;
};

// True for streams this library made (and so may free).
bool is_file_stream(const ZenStream* s);

// Whole-count read through any stream's table; false on a short read.
bool stream_read_exact(ZenStream* s, void* buffer, std::int64_t count);

}  // namespace zenkrn::base
