// The archive base layout: magic, header, first-byte table, file data,
// entry records and the offset table, and the one search rule that every
// reader and writer shares.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace zenkrn::base {

constexpr char kMagic[] = "ZENTROVISTA BASE 2.00";
constexpr std::int64_t kMagicSize = 21;
constexpr std::int64_t kHeaderOffset = 21;
constexpr std::int64_t kHeaderSize = 26;
constexpr std::int64_t kTableOffset = 47;
constexpr int kTableCount = 257;
constexpr std::int64_t kTableSize = 4 * kTableCount;
constexpr std::int64_t kDataStart = kTableOffset + kTableSize;  // 1075
constexpr std::int64_t kFileHeaderSize = 18;
constexpr std::uint8_t kFormatByte = 0x65;
constexpr std::size_t kMaxName = 255;
constexpr std::int64_t kRecordFixed = 1 + 1 + 4 + 4;  // length, kind, position, size

// Result codes of the operations.
enum Code : std::int32_t {
  kDone = 1,
  kReplaced = 2,
  kAdded = 3,
  kSourceUnreadable = 10,
  kDestinationFailed = 12,
  kFailed = 13,
  kNotFound = 20,
  kNoName = 201,
  kBadBase = 203,
  kNotABase = 302,
};

// Bytes 21..46.
struct TBaseHeader {
  std::uint8_t format = kFormatByte;
  std::uint8_t base_id = 0;
  double created = 0;
  double modified = 0;
  std::int32_t index_offset = static_cast<std::int32_t>(kDataStart);
  std::int32_t count = 0;
};
void encode_header(const TBaseHeader& h, std::uint8_t out[kHeaderSize]);
TBaseHeader decode_header(const std::uint8_t in[kHeaderSize]);

// The 18 bytes in front of every stored file.
struct TBaseFileHeader {
  std::uint8_t extension[3] = {0, 0, 0};
  std::uint8_t superseded = 0;
  double last_write = 0;
  std::uint16_t attributes = 0;
  std::int32_t size = 0;
};
constexpr std::int64_t kSupersededOffset = 3;
void encode_file_header(const TBaseFileHeader& h, std::uint8_t out[kFileHeaderSize]);
TBaseFileHeader decode_file_header(const std::uint8_t in[kFileHeaderSize]);
// Up to three characters after the first "." of the path as given.
void extension_of(std::string_view path, std::uint8_t out[3]);

// The name part of a path (after the last '\', '/' or ':').
std::string_view file_name_part(std::string_view path);

using FirstByteTable = std::array<std::int32_t, kTableCount>;
void encode_table(const FirstByteTable& t, std::uint8_t out[kTableSize]);
FirstByteTable decode_table(const std::uint8_t in[kTableSize]);
// A new name with this stored first byte joins the base.
void count_new_name(FirstByteTable& t, std::uint8_t stored_first);

// Stored names: ASCII upper case, then every byte complemented.
std::string stored_name(std::string_view name);
std::string plain_name(std::string_view stored);
std::string upper_ascii(std::string_view text);
// Unsigned bytes, a prefix first; <0, 0, >0.
int compare_stored(std::string_view a, std::string_view b);

// An entry record as it lies in the file (name kept in stored form).
struct TIndexInfo {
  std::string name;
  std::uint8_t kind = 1;
  std::int32_t position = 0;
  std::int32_t size = 0;
};
void append_record(const TIndexInfo& r, std::string& out);
inline std::int64_t record_size(std::size_t name_length) { return kRecordFixed + static_cast<std::int64_t>(name_length); }

// A record inside a byte buffer, viewed in place.
struct RecordView {
  std::string_view name;  // stored form
  std::uint8_t kind = 0;
  std::int32_t position = 0;
  std::int32_t size = 0;
};
// False when the bytes do not hold a whole record with a name of 1..255.
bool read_record(const std::uint8_t* data, std::size_t available, RecordView& out);
// Offset of the size field inside a record with this name length.
inline std::int64_t size_field_offset(std::size_t name_length) {
  return 1 + static_cast<std::int64_t>(name_length) + 1 + 4;
}

// The outcome of the search: found at `slot`, or absent with `slot` the
// last entry before the name (-1 when none) and `insert_at` = slot + 1.
struct SearchResult {
  bool found = false;
  bool broken = false;  // the table or the offsets led outside the entries
  std::int32_t slot = -1;
  std::int32_t insert_at = 0;
};

// The shared binary search over [T[c], T[c + 1]]. name_at(i) yields the
// stored name of offset-table entry i.
template <class NameAt>
SearchResult search(const FirstByteTable& table, std::int32_t count, std::string_view stored,
                    NameAt&& name_at) {
  SearchResult r;
  if (count <= 0 || stored.empty()) return r;
  const unsigned c = static_cast<unsigned char>(stored[0]);
  std::int64_t lo = table[c];
  std::int64_t hi = table[c + 1];
  std::int64_t mid = 0;
  int last = 0;
  do {
    mid = (lo + hi) / 2;
    if (mid < 0 || mid >= count) {
      r.broken = true;
      return r;
    }
    last = compare_stored(stored, name_at(static_cast<std::int32_t>(mid)));
    if (last == 0) {
      r.found = true;
      r.slot = static_cast<std::int32_t>(mid);
      r.insert_at = r.slot;
      return r;
    }
    if (last < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  } while (hi >= lo);
  r.insert_at = static_cast<std::int32_t>(last > 0 ? mid + 1 : mid);
  r.slot = r.insert_at - 1;
  return r;
}

// The index part of a base as read from its file, checked so that every
// offset names a whole record inside the record area.
struct BaseIndex {
  TBaseHeader header;
  FirstByteTable table{};
  std::vector<std::int32_t> offsets;
  std::vector<std::uint8_t> records;  // bytes from the index offset to the offset table
  std::int64_t file_size = 0;

  std::int64_t table_start() const { return file_size - 4 * static_cast<std::int64_t>(offsets.size()); }
  RecordView record(std::int32_t slot) const;
  std::string_view name_at(std::int32_t slot) const { return record(slot).name; }
  SearchResult find(std::string_view stored) const {
    return search(table, static_cast<std::int32_t>(offsets.size()), stored,
                  [this](std::int32_t i) { return name_at(i); });
  }
};

enum class LoadStatus { kOk, kMissing, kNotABase, kBroken };
// Reads the magic first; kNotABase when it does not match, kBroken when
// the count, the index offset, the table or an offset does not fit.
LoadStatus load_index(const char* path, BaseIndex& out);
LoadStatus load_index(platform::File& file, BaseIndex& out);

bool has_magic(const std::uint8_t* bytes, std::size_t size);

// Little-endian helpers.
void put_i32(std::uint8_t* p, std::int32_t v);
std::int32_t get_i32(const std::uint8_t* p);
void put_f64(std::uint8_t* p, double v);
double get_f64(const std::uint8_t* p);

}  // namespace zenkrn::base
