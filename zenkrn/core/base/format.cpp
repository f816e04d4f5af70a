/*
 * Converts the parts of a base between memory and their little-endian byte layout, and loads a
 * base's index with its bounds checked. The header, table and record functions build on the same
 * small integer and double helpers, so writer and reader agree whatever the host's byte order.
 * load_index checks what it reads into a local BaseIndex and hands it over only when count,
 * offsets, table and records fit together; record() and the search then work on that copy. Names
 * are compared in stored form, so the order is that of the complemented bytes.
 */
#include "format.h"

#include <cstring>

namespace zenkrn::base {

void put_i32(std::uint8_t* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
  p[2] = static_cast<std::uint8_t>(u >> 16);
  p[3] = static_cast<std::uint8_t>(u >> 24);
}

std::int32_t get_i32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before its shift; a plain promotion to int would push the top
  // byte into the sign bit.
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(u);
}

void put_f64(std::uint8_t* p, double v) {
  std::uint64_t u;
  // The bits are copied with memcpy because reading a double through an integer pointer would
  // break the aliasing rules.
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

double get_f64(const std::uint8_t* p) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

void encode_header(const TBaseHeader& h, std::uint8_t out[kHeaderSize]) {
  out[0] = h.format;
  out[1] = h.base_id;
  put_f64(out + 2, h.created);
  put_f64(out + 10, h.modified);
  put_i32(out + 18, h.index_offset);
  put_i32(out + 22, h.count);
}

TBaseHeader decode_header(const std::uint8_t in[kHeaderSize]) {
  TBaseHeader h;
  h.format = in[0];
  h.base_id = in[1];
  h.created = get_f64(in + 2);
  h.modified = get_f64(in + 10);
  h.index_offset = get_i32(in + 18);
  h.count = get_i32(in + 22);
  return h;
}

void encode_file_header(const TBaseFileHeader& h, std::uint8_t out[kFileHeaderSize]) {
  std::memcpy(out, h.extension, 3);
  out[3] = h.superseded;
  put_f64(out + 4, h.last_write);
  out[12] = static_cast<std::uint8_t>(h.attributes);
  out[13] = static_cast<std::uint8_t>(h.attributes >> 8);
  put_i32(out + 14, h.size);
}

TBaseFileHeader decode_file_header(const std::uint8_t in[kFileHeaderSize]) {
  TBaseFileHeader h;
  std::memcpy(h.extension, in, 3);
  h.superseded = in[3];
  h.last_write = get_f64(in + 4);
  h.attributes = static_cast<std::uint16_t>(in[12] | (in[13] << 8));
  h.size = get_i32(in + 14);
  return h;
}

void extension_of(std::string_view path, std::uint8_t out[3]) {
  out[0] = out[1] = out[2] = 0;
  // The search covers the whole path, so a dot in a folder name counts: "a.tar.gz" gives "tar",
  // and "a.c" gives 'c' followed by two zeros.
  const std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) return;
  for (std::size_t i = 0; i < 3 && dot + 1 + i < path.size(); ++i)
    out[i] = static_cast<std::uint8_t>(path[dot + 1 + i]);
}

std::string_view file_name_part(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

void encode_table(const FirstByteTable& t, std::uint8_t out[kTableSize]) {
  for (int k = 0; k < kTableCount; ++k) put_i32(out + 4 * k, t[k]);
}

FirstByteTable decode_table(const std::uint8_t in[kTableSize]) {
  FirstByteTable t;
  for (int k = 0; k < kTableCount; ++k) t[k] = get_i32(in + 4 * k);
  return t;
}

// t[k] holds how many counted names have a stored first byte below k, so a new name raises the
// entries above its own byte. A first byte of 190 raises t[191] to t[256] and leaves t[190] alone.
// The 257th entry lets search() read table[c + 1] even for byte 255.
void count_new_name(FirstByteTable& t, std::uint8_t stored_first) {
  for (int k = stored_first + 1; k < kTableCount; ++k) ++t[k];
}

std::string upper_ascii(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string stored_name(std::string_view name) {
  std::string s = upper_ascii(name);
  // Complementing reverses the order: 'A' (0x41) becomes 0xBE and 'B' (0x42) becomes 0xBD, so "B"
  // sorts before "A".
  for (char& c : s) c = static_cast<char>(~static_cast<unsigned char>(c));
  return s;
}

std::string plain_name(std::string_view stored) {
  std::string s(stored);
  for (char& c : s) c = static_cast<char>(~static_cast<unsigned char>(c));
  return s;
}

int compare_stored(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Plain char may be signed, which would put bytes from 0x80 up before the others.
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void append_record(const TIndexInfo& r, std::string& out) {
  std::uint8_t fixed[9];
  // The length takes one byte, so a name must have 1 to 255 bytes. A 5-byte name gives a 15-byte
  // record: kind at 6, position at 7, size at 11.
  out.push_back(static_cast<char>(r.name.size()));
  out.append(r.name);
  fixed[0] = r.kind;
  put_i32(fixed + 1, r.position);
  put_i32(fixed + 5, r.size);
  out.append(reinterpret_cast<const char*>(fixed), 9);
}

bool read_record(const std::uint8_t* data, std::size_t available, RecordView& out) {
  if (available < 1) return false;
  const std::size_t len = data[0];
  if (len == 0 || available < 1 + len + 9) return false;
  // The name is a view into data, so it is valid only while that buffer lives and stays unchanged.
  out.name = std::string_view(reinterpret_cast<const char*>(data + 1), len);
  out.kind = data[1 + len];
  out.position = get_i32(data + 2 + len);
  out.size = get_i32(data + 6 + len);
  return true;
}

RecordView BaseIndex::record(std::int32_t slot) const {
  RecordView v;
  // Offsets were checked when the index was read; this stays defensive.
  if (slot < 0 || static_cast<std::size_t>(slot) >= offsets.size()) return v;
  // Offsets are file positions while records starts at the index offset: with an index offset of
  // 5000, offset 5040 is byte 40 here.
  const std::int64_t rel = static_cast<std::int64_t>(offsets[slot]) - header.index_offset;
  if (rel < 0 || rel >= static_cast<std::int64_t>(records.size())) return v;
  read_record(records.data() + rel, records.size() - static_cast<std::size_t>(rel), v);
  return v;
}

bool has_magic(const std::uint8_t* bytes, std::size_t size) {
  return size >= static_cast<std::size_t>(kMagicSize) && std::memcmp(bytes, kMagic, kMagicSize) == 0;
}

LoadStatus load_index(platform::File& file, BaseIndex& out) {
  if (!file.is_open()) return LoadStatus::kMissing;
  const std::int64_t size = file.size();
  std::uint8_t head[kDataStart];
  if (size < kMagicSize || !file.read_at(0, head, kMagicSize) || !has_magic(head, kMagicSize))
    return LoadStatus::kNotABase;
  // The upper limit exists because offsets are stored as signed 32-bit values.
  if (size < kDataStart || size > 0x7FFFFFFF || !file.read_at(0, head, kDataStart)) return LoadStatus::kBroken;

  BaseIndex b;
  b.file_size = size;
  b.header = decode_header(head + kHeaderOffset);
  b.table = decode_table(head + kTableOffset);
  const std::int64_t n = b.header.count;
  // Computed in 64 bits so that a huge count cannot wrap. In a file of 1100 bytes, 25 remain after
  // the data start, so 6 entries could pass and 7 could not.
  if (n < 0 || 4 * n > size - kDataStart) return LoadStatus::kBroken;
  const std::int64_t table_start = size - 4 * n;
  const std::int64_t io = b.header.index_offset;
  if (io < kDataStart || io > table_start) return LoadStatus::kBroken;
  // The entry that created the base is not counted in the table, so its values reach at most n -
  // 1.
  const std::int32_t top = n > 0 ? static_cast<std::int32_t>(n - 1) : 0;
  for (std::int32_t t : b.table)
    if (t < 0 || t > top) return LoadStatus::kBroken;

  std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - io));
  if (!tail.empty() && !file.read_at(io, tail.data(), tail.size())) return LoadStatus::kBroken;
  const std::size_t record_bytes = static_cast<std::size_t>(table_start - io);
  b.offsets.resize(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < b.offsets.size(); ++i) {
    const std::int32_t at = get_i32(tail.data() + record_bytes + 4 * i);
    RecordView v;
    // Only the bytes up to the offset table are offered to read_record, so a record cannot run
    // into that table.
    if (at < io || at >= table_start ||
        !read_record(tail.data() + (at - io), record_bytes - static_cast<std::size_t>(at - io), v))
      return LoadStatus::kBroken;
    b.offsets[i] = at;
  }
  tail.resize(record_bytes);
  b.records = std::move(tail);
  // Assigned last, so a failed load leaves the caller's index as it was.
  out = std::move(b);
  return LoadStatus::kOk;
}

LoadStatus load_index(const char* path, BaseIndex& out) {
  platform::File f = platform::File::open_read(path);
  if (!f.is_open()) return LoadStatus::kMissing;
  return load_index(f, out);
}

}  // namespace zenkrn::base
