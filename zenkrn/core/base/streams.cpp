#include "streams.h"

#include "state.h"

#include <cstring>
#include <limits>

namespace zenkrn::base {
namespace {

std::int32_t clamp32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

std::int32_t new_position(std::int64_t current, std::int64_t size, std::int32_t offset, std::int32_t origin,
                          std::int64_t& out) {
  std::int64_t base = origin == 0 ? 0 : origin == 1 ? current : origin == 2 ? size : -1;
  if (base < 0) return -1;
  const std::int64_t p = base + offset;
  if (p < 0 || p > std::numeric_limits<std::int32_t>::max()) return -1;
  out = p;
  return static_cast<std::int32_t>(p);
}

std::int32_t ZENCALL file_read(ZenStream* self, void* buffer, std::int32_t count) {
  auto* s = static_cast<FileStream*>(self);
  if (count < 0 || (count > 0 && !buffer)) return -1;
  const std::int64_t got = s->file.read_some_at(s->position, buffer, static_cast<std::size_t>(count));
  if (got < 0) return -1;
  s->position += got;
  return static_cast<std::int32_t>(got);
}

std::int32_t ZENCALL file_seek(ZenStream* self, std::int32_t offset, std::int32_t origin) {
  auto* s = static_cast<FileStream*>(self);
  return new_position(s->position, s->file.size(), offset, origin, s->position);
}

std::int32_t ZENCALL file_size(ZenStream* self) {
  return clamp32(static_cast<FileStream*>(self)->file.size());
}

const void* ZENCALL file_memory(ZenStream*) { return nullptr; }

std::int32_t ZENCALL memory_read(ZenStream* self, void* buffer, std::int32_t count) {
  auto* s = static_cast<MemoryStream*>(self);
  if (count < 0 || (count > 0 && !buffer)) return -1;
  const std::int64_t size = static_cast<std::int64_t>(s->bytes.size());
  std::int64_t n = s->position >= size ? 0 : size - s->position;
  if (n > count) n = count;
  if (n > 0) std::memcpy(buffer, s->bytes.data() + s->position, static_cast<std::size_t>(n));
  s->position += n;
  return static_cast<std::int32_t>(n);
}

std::int32_t ZENCALL memory_seek(ZenStream* self, std::int32_t offset, std::int32_t origin) {
  auto* s = static_cast<MemoryStream*>(self);
  return new_position(s->position, static_cast<std::int64_t>(s->bytes.size()), offset, origin, s->position);
}

std::int32_t ZENCALL memory_size(ZenStream* self) {
  return clamp32(static_cast<std::int64_t>(static_cast<MemoryStream*>(self)->bytes.size()));
}

const void* ZENCALL memory_memory(ZenStream* self) { return static_cast<MemoryStream*>(self)->bytes.data(); }

const ZenStreamVtbl kFileVtbl = {file_read, file_seek, file_size, file_memory};
const ZenStreamVtbl kMemoryVtbl = {memory_read, memory_seek, memory_size, memory_memory};

}  // namespace

FileStream::FileStream(platform::File f, std::int64_t start) : file(std::move(f)), position(start) {
  vtbl = &kFileVtbl;
}

MemoryStream::MemoryStream(std::string data) : bytes(std::move(data)) { vtbl = &kMemoryVtbl; }

void ListingDeleter::operator()(MemoryStream* s) const { delete s; }

bool is_file_stream(const ZenStream* s) { return s && s->vtbl == &kFileVtbl; }

bool stream_read_exact(ZenStream* s, void* buffer, std::int64_t count) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const std::int32_t chunk = count > (1 << 20) ? (1 << 20) : static_cast<std::int32_t>(count);
    const std::int32_t got = s->vtbl->Read(s, p, chunk);
    if (got <= 0 || got > chunk) return false;
    p += got;
    count -= got;
  }
  return true;
}

}  // namespace zenkrn::base
