/*
 * Finds, adds, replaces, lists, deletes and extracts files in an archive base laid out as magic,
 * header with first-byte table, file data, records and a table of record offsets. Lookups use the
 * index cached in BaseState, while the adding functions drop that cached entry and load the index
 * through an InPlaceWriter's own handle. Into an existing base they work in a fixed order: save
 * the areas about to change, seal, write, commit. Stored files stay where they are; a new one goes
 * where the records began and the index is written again behind it. Failures come back as result
 * codes, with the writers' exceptions caught here.
 */
#include "operations.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "format.h"
#include "library.h"
#include "journal.h"
#include "streams.h"

namespace zenkrn::base {
namespace {

// Positions and sizes are stored as signed 32-bit numbers, so a whole base has to fit in 2^31 - 1
// bytes. The sums are made in 64 bits and compared with this limit before they are narrowed.
constexpr std::int64_t kMaxFileSize = std::numeric_limits<std::int32_t>::max();

bool empty(const char* s) { return !s || !*s; }

// Lookups start from this, so a failed one leaves no values from an earlier call; slot -1 stands
// for no entry.
TBaseFileInfo blank_info() {
  TBaseFileInfo i;
  i.where = 0;
  i.position = 0;
  i.size = 0;
  i.slot = -1;
  return i;
}

// Each offset takes four bytes, in the order of the vector: three offsets give a string of 12
// bytes.
std::string encode_offsets(const std::vector<std::int32_t>& offsets) {
  std::string out(offsets.size() * 4, '\0');
  for (std::size_t i = 0; i < offsets.size(); ++i)
    put_i32(reinterpret_cast<std::uint8_t*>(&out[4 * i]), offsets[i]);
  return out;
}

// Leaves the magic alone, so it suits an existing base; write_prefix adds the magic for a new one.
void write_header_and_table(InPlaceWriter& w, const TBaseHeader& h, const FirstByteTable& t) {
  std::uint8_t head[kHeaderSize];
  std::uint8_t table[kTableSize];
  encode_header(h, head);
  encode_table(t, table);
  w.write(kHeaderOffset, head, sizeof head);
  w.write(kTableOffset, table, sizeof table);
}

void write_prefix(InPlaceWriter& w, const TBaseHeader& h, const FirstByteTable& t) {
  w.write(0, kMagic, static_cast<std::size_t>(kMagicSize));
  write_header_and_table(w, h, t);
}

// Where the superseded marker of a replaced file's old copy lies, when its
// header really lies in this base's file-data area; -1 otherwise.
std::int64_t superseded_marker(std::uint8_t base_id, std::int32_t position, std::int64_t data_end) {
  // A record's position is that of the first data byte, so the file header begins kFileHeaderSize
  // before it, and the smallest position accepted is kDataStart + kFileHeaderSize. With base id 0
  // the positions come from entries handed in by the caller and say nothing about this file.
  if (base_id == 0 || position < kDataStart + kFileHeaderSize || position > data_end) return -1;
  return position - kFileHeaderSize + kSupersededOffset;
}

// An offset of -1 writes nothing, so the result of superseded_marker can be passed on unchecked.
void write_marker(InPlaceWriter& w, std::int64_t at) {
  const std::uint8_t one = 1;
  if (at >= 0) w.write(at, &one, 1);
}

// The source of an added file: its header and a way to copy its bytes.
struct Source {
  TBaseFileHeader header;
  platform::File file;       // a plain source file
  IStream* stream = nullptr;  // or a stream standing at a stored item's bytes
};

// Fills the header from one of two origins. A stream has to stand at an item's first data byte
// with the item's stored header right before it, as open_item_stream leaves it; otherwise the
// header is built from the file's name and stamp.
std::int32_t open_source(const char* path, IStream* stream, Source& src) {
  if (stream) {
    const std::int64_t at = stream_position(stream);
    // Also catches the -1 that stream_position gives for a stream that cannot tell its position.
    if (at < kFileHeaderSize) return kSourceUnreadable;
    std::uint8_t raw[kFileHeaderSize];
    // Steps back to read the header, then returns to the first data byte, because write_source
    // copies from the stream's current position.
    if (!stream_seek(stream, at - kFileHeaderSize) || !stream_read_exact(stream, raw, kFileHeaderSize) ||
        !stream_seek(stream, at))
      return kSourceUnreadable;
    src.header = decode_file_header(raw);
    src.header.superseded = 0;  // the new copy is the current one
    // This size sets the copy length and all layout sums of the callers, so a negative one must
    // not get through.
    if (src.header.size < 0) return kSourceUnreadable;
    src.stream = stream;
    return kDone;
  }
  src.file = platform::File::open_read(path);
  platform::FileStamp stamp;
  // The size limit is checked before the size is narrowed to 32 bits below.
  if (!src.file.stamp(stamp) || stamp.size > kMaxFileSize) return kSourceUnreadable;
  extension_of(path, src.header.extension);
  src.header.last_write = stamp.last_write;
  src.header.attributes = stamp.attributes;
  src.header.size = static_cast<std::int32_t>(stamp.size);
  return kDone;
}

// Takes up kFileHeaderSize + size bytes from `at`; callers lay out what follows with the same sum.
void write_source(InPlaceWriter& w, Source& src, std::int64_t at) {
  std::uint8_t raw[kFileHeaderSize];
  encode_file_header(src.header, raw);
  w.write(at, raw, sizeof raw);
  if (src.stream)
    w.copy(src.stream, at + kFileHeaderSize, src.header.size);
  else
    w.copy(src.file, 0, at + kFileHeaderSize, src.header.size);
}

// Reads the base afresh for a writer: the cached tables may predate a
// change made by another program.
const BaseIndex* fresh_index(BaseState& state, const char* base) {
  state.cache.release(base);
  return state.cache.acquire(base);
}

// Opens an existing base for a writer and reads its index through the
// writer's own handle. The cache lets go of the base first; a base that
// another writer holds fails at once (13), before anything is copied.
std::int32_t open_for_write(BaseState& state, const char* base, InPlaceWriter& w, BaseIndex& index) {
  state.cache.release(base);
  // A base that is there but cannot be opened for writing gives kFailed, a missing one kBadBase.
  if (!w.open()) return platform::file_exists(base) ? kFailed : kBadBase;
  return load_index(w.file(), index) == LoadStatus::kOk ? kDone : kBadBase;
}

// What every writer into an existing base changes besides what lies past
// its old end: the header with the first-byte table, and from `from` on.
void save_index_areas(InPlaceWriter& w, std::int64_t from) {
  // Runs up to kDataStart, so it covers both parts that write_header_and_table rewrites.
  w.save(kHeaderOffset, kDataStart - kHeaderOffset);
  // From `from` to the old end lie the bytes that new data or a new index will overwrite.
  w.save(from, w.old_size() - from);
}

}  // namespace

bool is_base(const char* path) {
  if (empty(path) || !settle(path)) return false;
  platform::File f = platform::File::open_read(path);
  std::uint8_t magic[kMagicSize];
  return f.is_open() && f.read_at(0, magic, sizeof magic) && has_magic(magic, sizeof magic);
}

bool get_base_id(const char* path, std::uint8_t& id) {
  if (empty(path) || !settle(path)) return false;
  platform::File f = platform::File::open_read(path);
  // The base id is the second byte of the header, so reading up to kHeaderOffset + 2 takes in the
  // magic and the id together.
  std::uint8_t head[kHeaderOffset + 2];
  if (!f.is_open() || !f.read_at(0, head, sizeof head) || !has_magic(head, sizeof head)) return false;
  id = head[kHeaderOffset + 1];
  return true;
}

// Id 0 marks a base whose records carry their own where byte and position. The local id starts at
// 1 so that an id that was not read cannot pass for 0.
bool is_index_base(const char* path) {
  std::uint8_t id = 1;
  return get_base_id(path, id) && id == 0;
}

bool set_base_id(BaseState& state, const char* path, std::uint8_t id) {
  if (empty(path) || !settle(path)) return false;
  platform::File f = platform::File::open_read_write(path);
  std::uint8_t head[kHeaderOffset + 2];
  // The magic is checked before anything is written, so a file of another kind is left unchanged.
  if (!f.is_open() || !f.read_at(0, head, sizeof head) || !has_magic(head, sizeof head)) return false;
  // One byte, written in place: it cannot be torn.
  const bool ok = f.write_at(kHeaderOffset + 1, &id, 1);
  // The cached index holds the old id, which lookup uses to choose the where byte, so the entry
  // has to go.
  state.cache.release(path);
  return ok;
}

std::int32_t lookup(BaseState& state, const char* base, const char* name, TBaseFileInfo& info, bool* file_base) {
  info = blank_info();
  if (file_base) *file_base = false;
  if (empty(base) || empty(name)) return kNoName;
  const BaseIndex* index = state.cache.acquire(base);
  if (!index) return kBadBase;
  // The index belongs to the cache and is used here without a release in between; the results are
  // copied into info.
  const SearchResult r = index->find(stored_name(name));
  if (r.broken) return kBadBase;
  // Set before the not-found return, because lookup_with_fallback needs it precisely when the name
  // is missing.
  if (file_base) *file_base = index->header.base_id != 0;
  info.slot = r.slot;
  if (!r.found) return kNotFound;
  const RecordView rec = index->record(r.slot);
  // In a file base 255 means "in this very base"; in an index base the record's kind is passed on
  // as the number of the configured base that holds the file.
  info.where = index->header.base_id != 0 ? 255 : rec.kind;
  info.position = rec.position;
  info.size = rec.size;
  return kDone;
}

// Tries the given base, or configured entry 1 when none is given, then the other entries in rising
// order. For a file base given by path, a hit there has where 255, while a hit in entry 3 during
// the fallback has where 3.
std::int32_t lookup_with_fallback(BaseState& state, const char* base, const char* name, TBaseFileInfo& info) {
  info = blank_info();
  bool by_number = false;
  if (empty(base)) {
    base = configured_base(state.config, 1);
    if (!base) return kNoName;
    by_number = true;
  }
  bool file_base = false;
  std::int32_t code = lookup(state, base, name, info, &file_base);
  // The base was taken from entry 1, so the result names that entry and holder_of can find it
  // without a path.
  if (code == kDone && by_number) info.where = 1;
  // An index base's "not found" is final. A deleted entry does not get here either: lookup finds
  // it and answers kDone, so it hides a file of the same name in the configured bases.
  if (code == kNotFound && file_base) {
    for (int n = 1; n < Config::kEntries; ++n) {
      const char* other = configured_base(state.config, n);
      if (!other) continue;
      TBaseFileInfo hit;
      // Whatever goes wrong in one configured base counts as a miss, and the search moves on to
      // the next entry.
      if (lookup(state, other, name, hit) == kDone) {
        hit.where = static_cast<std::uint8_t>(n);
        info = hit;
        code = kDone;
        break;
      }
    }
  }
  if (code == kNotFound) debug_out(std::string("FILE NOT FOUND : \"") + name + "\"");
  return code;
}

// Turns the where byte back into a path: 255 gives the base that was searched, 3 gives configured
// entry 3. The pointer is the caller's own or one from the configuration, so it is not to be
// freed.
const char* holder_of(const BaseState& state, const char* base, std::uint8_t where) {
  if (where == 255) return empty(base) ? configured_base(state.config, 1) : base;
  return configured_base(state.config, where);
}

std::int32_t get_file(BaseState& state, const char* base, const char* name, TBaseFileInfo& info) {
  const std::int32_t code = lookup_with_fallback(state, base, name, info);
  // Deletion negates the size, so a deleted file and an empty one both count as not found, though
  // info stays filled in.
  if (code == kDone && info.size <= 0) return kNotFound;
  return code;
}

// Stores one file under the name part of source_path, creating the base if it is missing. A new
// base gives kDone, an existing one kAdded or kReplaced. With a stream, source_path supplies just
// the name.
std::int32_t add_file(BaseState& state, const char* base, const char* source_path, IStream* stream) {
  if (empty(base) || empty(source_path)) return kNoName;
  const std::string_view file_name = file_name_part(source_path);
  if (file_name.empty() || file_name.size() > kMaxName) return kNoName;
  const std::string stored = stored_name(file_name);

  Source src;
  // The source is opened before the base is touched, so an unreadable source changes nothing.
  if (open_source(source_path, stream, src) != kDone) return kSourceUnreadable;
  const std::int64_t size = src.header.size;

  try {
    InPlaceWriter w(base, state.faults);
    if (!platform::file_exists(base)) {
      // A new base holds the file header at kDataStart, the file's bytes, one record and one
      // four-byte offset. With 100 bytes of data the record starts at kDataStart + kFileHeaderSize
      // + 100.
      const std::int64_t record_at = kDataStart + kFileHeaderSize + size;
      const std::int64_t total = record_at + record_size(stored.size()) + 4;
      if (total > kMaxFileSize) return kFailed;
      TBaseHeader h;
      h.base_id = 1;
      h.created = h.modified = platform::today();
      h.index_offset = static_cast<std::int32_t>(record_at);
      h.count = 1;
      TIndexInfo rec{stored, 1, static_cast<std::int32_t>(kDataStart + kFileHeaderSize), src.header.size};
      std::string tail;
      append_record(rec, tail);
      tail += encode_offsets({static_cast<std::int32_t>(record_at)});

      if (!w.create()) return kFailed;
      write_prefix(w, h, FirstByteTable{});
      write_source(w, src, kDataStart);
      w.write(record_at, tail.data(), tail.size());
      w.commit();
      state.cache.release(base);
      return kDone;
    }

    BaseIndex index;
    const std::int32_t opened = open_for_write(state, base, w, index);
    if (opened != kDone) return opened;
    const SearchResult r = index.find(stored);
    if (r.broken) return kBadBase;

    // The new file goes where the records began; records and offsets follow it.
    const std::int64_t io = index.header.index_offset;
    const std::int64_t table_start = index.table_start();
    // Everything from the records on moves up by this much. If the records began at 1000 and grow
    // is 300, an old record at 1040 ends up at 1340, so its offset gets the same 300.
    const std::int64_t grow = kFileHeaderSize + size;
    // The new record follows the old ones, which is where the offset table began, shifted by grow.
    const std::int64_t new_record_at = table_start + grow;
    // A replaced name reuses its slot in the offset table; a new name needs four bytes more.
    const std::int64_t total = new_record_at + record_size(stored.size()) + 4 * (index.offsets.size() + (r.found ? 0 : 1));
    if (total > kMaxFileSize) return kFailed;

    TBaseHeader h = index.header;
    h.modified = platform::today();
    h.index_offset = static_cast<std::int32_t>(io + grow);
    FirstByteTable table = index.table;
    std::vector<std::int32_t> offsets(index.offsets);
    for (auto& o : offsets) o = static_cast<std::int32_t>(o + grow);
    std::int32_t result = kAdded;
    std::int64_t marker = -1;
    if (r.found) {
      const RecordView old_rec = index.record(r.slot);
      // An entry that was deleted or empty counts as added, even though its slot is reused and the
      // header's count stays the same.
      result = old_rec.size <= 0 ? kAdded : kReplaced;
      // The data area that the old copy must lie in ends at io, where the old records begin.
      marker = superseded_marker(index.header.base_id, old_rec.position, io);
      // The slot now leads to the new record; the old record's bytes stay among the records with
      // no offset pointing to them.
      offsets[r.slot] = static_cast<std::int32_t>(new_record_at);
    } else {
      count_new_name(table, static_cast<std::uint8_t>(stored[0]));
      // The offsets are kept in the order the search expects, so a new one goes in at the place
      // the search gave and not at the end.
      offsets.insert(offsets.begin() + r.insert_at, static_cast<std::int32_t>(new_record_at));
      ++h.count;
    }
    // Old records, new record, offset table: this order has to match new_record_at, which the
    // offsets already contain.
    std::string tail(index.records.begin(), index.records.end());
    append_record(TIndexInfo{stored, 1, static_cast<std::int32_t>(io + kFileHeaderSize), src.header.size}, tail);
    tail += encode_offsets(offsets);

    // Has to be done and sealed before write_source, whose first bytes land on the old records at
    // io.
    save_index_areas(w, io);
    // The marker lies before io among the file data, outside the areas saved above, so its one
    // byte is saved separately.
    if (marker >= 0) w.save(marker, 1);
    w.seal();
    write_source(w, src, io);
    write_marker(w, marker);
    w.write(io + grow, tail.data(), tail.size());
    // The header goes in after the records and offsets that its new index_offset leads to.
    write_header_and_table(w, h, table);
    w.commit();
    return result;
  } catch (const SourceError&) {
    return kSourceUnreadable;
  } catch (const WriteError&) {
    return kFailed;
  }
}

// Adds or replaces a record without storing any file data; where, position and size are taken from
// the entry as given. The name is stored whole, not cut down to its file name part as in add_file.
std::int32_t add_index_entry(BaseState& state, const char* base, const char* name, const TBaseFileInfo& entry) {
  if (empty(base) || empty(name) || std::strlen(name) > kMaxName) return kNoName;
  const std::string stored = stored_name(name);
  const TIndexInfo rec{stored, entry.where, entry.position, entry.size};
  try {
    InPlaceWriter w(base, state.faults);
    if (!platform::file_exists(base)) {
      TBaseHeader h;
      h.base_id = 0;
      h.created = h.modified = platform::today();
      // There is no file data in the new base, so the records begin right at kDataStart.
      h.index_offset = static_cast<std::int32_t>(kDataStart);
      h.count = 1;
      std::string tail;
      append_record(rec, tail);
      tail += encode_offsets({static_cast<std::int32_t>(kDataStart)});
      if (!w.create()) return kFailed;
      write_prefix(w, h, FirstByteTable{});
      w.write(kDataStart, tail.data(), tail.size());
      w.commit();
      state.cache.release(base);
      return kDone;
    }

    BaseIndex index;
    const std::int32_t opened = open_for_write(state, base, w, index);
    if (opened != kDone) return opened;
    const SearchResult r = index.find(stored);
    if (r.broken) return kBadBase;

    // The new record goes where the offset table began; the table follows it.
    const std::int64_t table_start = index.table_start();
    // Counts one more offset in either case, so a replacement is measured four bytes larger than
    // it will be.
    if (table_start + record_size(stored.size()) + 4 * (index.offsets.size() + 1) > kMaxFileSize) return kFailed;
    // index_offset stays as it was, because nothing is inserted in front of the records.
    TBaseHeader h = index.header;
    h.modified = platform::today();
    FirstByteTable table = index.table;
    std::vector<std::int32_t> offsets(index.offsets);
    std::int32_t result;
    if (r.found) {
      result = kReplaced;
      offsets[r.slot] = static_cast<std::int32_t>(table_start);
    } else {
      result = kAdded;
      count_new_name(table, static_cast<std::uint8_t>(stored[0]));
      offsets.insert(offsets.begin() + r.insert_at, static_cast<std::int32_t>(table_start));
      ++h.count;
    }
    std::string tail;
    append_record(rec, tail);
    tail += encode_offsets(offsets);

    // The earlier records are not rewritten, so saving starts at the old offset table.
    save_index_areas(w, table_start);
    w.seal();
    w.write(table_start, tail.data(), tail.size());
    write_header_and_table(w, h, table);
    w.commit();
    return result;
  } catch (const SourceError&) {
    return kFailed;
  } catch (const WriteError&) {
    return kFailed;
  }
}

// Adds a batch to an existing base with one index rewrite at the end; a missing base is not
// created. `last` is the index of the last path and is included: 2 handles three paths, -1 none.
// Unusable files are skipped without failing the batch, so kAdded may come back with both counts
// at 0.
std::int32_t add_multiple_files(BaseState& state, const char* base, const char* const* paths, std::int32_t last,
                                std::int32_t& replaced, std::int32_t& added, ProgressFn progress, void* user) {
  replaced = added = 0;
  if (empty(base)) return kBadBase;

  try {
    InPlaceWriter w(base, state.faults);
    BaseIndex index;
    const std::int32_t opened = open_for_write(state, base, w, index);
    if (opened == kBadBase) return kBadBase;
    if (opened != kDone) return kFailed;
    const std::int64_t io = index.header.index_offset;

    // Records in memory, their offsets relative to the start of the records.
    std::string records(index.records.begin(), index.records.end());
    // The records' final place is unknown until the last file is in, so offsets are kept relative
    // meanwhile. With io at 1000, offset 1040 becomes 40; if the data then ends at 1500, it is
    // written as 1540.
    std::vector<std::int32_t> rel(index.offsets);
    for (auto& o : rel) o = static_cast<std::int32_t>(o - io);
    FirstByteTable table = index.table;
    std::int32_t count = index.header.count;
    // Reads from the growing string, so records appended earlier in the batch are seen too. A file
    // name given twice is added the first time and replaced the second.
    auto record_at = [&](std::int32_t i) {
      RecordView v;
      read_record(reinterpret_cast<const std::uint8_t*>(records.data()) + rel[i],
                  records.size() - static_cast<std::size_t>(rel[i]), v);
      return v;
    };
    auto name_at = [&](std::int32_t i) { return record_at(i).name; };

    // Saved once for the whole batch, before the first file overwrites the old records at io.
    save_index_areas(w, io);
    w.seal();
    std::int64_t end = io;
    std::int32_t n_replaced = 0, n_added = 0;
    // Markers of copies older than this batch lie in the old data area;
    // they are journalled and set together at the end.
    std::vector<std::int64_t> old_markers;

    for (std::int32_t i = 0; paths && i <= last; ++i) {
      const char* path = paths[i];
      const std::string_view file_name = empty(path) ? std::string_view() : file_name_part(path);
      Source src;
      bool usable = !file_name.empty() && file_name.size() <= kMaxName && open_source(path, nullptr, src) == kDone;
      const std::string stored = usable ? stored_name(file_name) : std::string();
      const std::int64_t size = usable ? src.header.size : 0;
      // Measures the base as it would be with this file and its record. A file that is too large
      // is skipped, and a smaller one after it may still fit.
      if (usable && end + kFileHeaderSize + size + static_cast<std::int64_t>(records.size()) +
                            record_size(stored.size()) + 4 * (static_cast<std::int64_t>(rel.size()) + 1) >
                        kMaxFileSize)
        usable = false;
      if (usable) {
        try {
          write_source(w, src, end);
        } catch (const SourceError&) {
          // end has not moved, so the next file or the index starts at the same place, over the
          // partial copy.
          usable = false;  // vanished or cut short while copying: skipped
        }
      }
      if (usable) {
        const SearchResult r = search(table, static_cast<std::int32_t>(rel.size()), stored, name_at);
        // Leaves through the WriteError handler below, so a broken index found in mid-batch
        // answers kFailed without a commit.
        if (r.broken) throw WriteError{};
        const auto record_rel = static_cast<std::int32_t>(records.size());
        if (r.found) {
          ++n_replaced;
          // The limit is `end` and not io, because the old copy may have been written by this
          // batch. Such a marker lies at or past io, in the area already saved, and can be set at
          // once.
          const std::int64_t marker = superseded_marker(index.header.base_id, record_at(r.slot).position, end);
          if (marker >= 0 && marker < io)
            old_markers.push_back(marker);
          else
            write_marker(w, marker);
          rel[r.slot] = record_rel;
        } else {
          ++n_added;
          count_new_name(table, static_cast<std::uint8_t>(stored[0]));
          rel.insert(rel.begin() + r.insert_at, record_rel);
          ++count;
        }
        append_record(TIndexInfo{stored, 1, static_cast<std::int32_t>(end + kFileHeaderSize), src.header.size},
                      records);
        // Moved on after the record is made, since the record's position is counted from this
        // file's own start.
        end += kFileHeaderSize + size;
      }
      // Called for skipped files as well, so the number handled rises by one for each path.
      if (progress) progress(user, i + 1);
    }

    for (std::int64_t m : old_markers) w.save(m, 1);
    // Seals the newly saved marker bytes before the first of them is overwritten.
    w.seal();
    for (std::int64_t m : old_markers) write_marker(w, m);
    std::vector<std::int32_t> offsets(rel);
    for (auto& o : offsets) o = static_cast<std::int32_t>(o + end);
    const std::string table_bytes = encode_offsets(offsets);
    w.write(end, records.data(), records.size());
    w.write(end + static_cast<std::int64_t>(records.size()), table_bytes.data(), table_bytes.size());
    TBaseHeader h = index.header;
    h.count = count;
    h.index_offset = static_cast<std::int32_t>(end);
    write_header_and_table(w, h, table);
    w.commit();
    // The counts are handed out after the commit; a failed batch leaves both at 0.
    replaced = n_replaced;
    added = n_added;
    return kAdded;
  } catch (const SourceError&) {
    return kFailed;
  } catch (const WriteError&) {
    return kFailed;
  }
}

// Finds the item, reads its stored header and bytes from the base that holds it, writes the
// destination and then restores date and attributes.
std::int32_t extract_file(BaseState& state, const char* base, const char* name, const char* destination) {
  TBaseFileInfo info;
  const std::int32_t code = get_file(state, base, name, info);
  if (code != kDone) return code;
  if (empty(destination)) return kNoName;
  // No configured base is read for where 0, which an index record may carry as its kind.
  if (info.where == 0) return kBadBase;
  const char* holder = holder_of(state, base, info.where);
  if (!holder) return kBadBase;

  // The holder's cached handle (a run of extractions opens the base once);
  // a handle of our own when the file on disk is not the cached one.
  platform::File own;
  // The cache owns this handle, so it must not be used once the holder has been released.
  platform::File* from = state.cache.file(holder);
  if (!from) {
    own = platform::File::open_read(holder);
    from = &own;
  }
  // The position is that of the first data byte, so a smaller one leaves no room for the header
  // before it.
  if (!from->is_open() || info.position < kFileHeaderSize) return kSourceUnreadable;
  // An item up to this size comes in with its header in one read, before
  // the destination is touched; larger ones are copied in chunks.
  constexpr std::int64_t kOneRead = 1 << 20;
  const bool whole = info.size <= kOneRead;
  // A 5000-byte item gives a buffer of the header plus 5000 bytes; a 3 MiB item gives the header
  // alone, and its data is copied from the file later.
  std::vector<std::uint8_t> head(static_cast<std::size_t>(kFileHeaderSize + (whole ? info.size : 0)));
  if (!from->read_at(info.position - kFileHeaderSize, head.data(), head.size())) return kSourceUnreadable;
  const TBaseFileHeader header = decode_file_header(head.data());

  // A destination that is itself a cached base loses its slot: its index
  // would be stale, and Windows will not replace a file we hold open.
  const bool over_holder = same_base_name(destination, holder);
  // When the destination is the base being read, a release here would take away the handle that
  // `from` may point to, so it waits until the copy is done.
  if (!over_holder) state.cache.release(destination);

  // A new destination is written in place (and removed on failure); an
  // existing one is only replaced once the copy is complete.
  SafeWriter w(destination, state.faults);
  // If no new file can be started, begin prepares a replacement instead.
  const bool fresh = w.begin_new();
  if (!fresh && !w.begin()) return kDestinationFailed;
  try {
    if (whole)
      w.write(0, head.data() + kFileHeaderSize, static_cast<std::size_t>(info.size));
    else
      w.copy(*from, info.position, 0, info.size);
    if (over_holder) {  // done reading: let go of the base before it is replaced
      // Both possible handles on the base, our own and the cached one, have to be gone before
      // commit puts the new file in its place.
      from = nullptr;
      own.close();
      state.cache.release(destination);
    }
    w.set_last_write(header.last_write);  // a date the system refuses is not fatal
    w.commit(false);
  } catch (const SourceError&) {
    return kSourceUnreadable;
  } catch (const WriteError&) {
    return kDestinationFailed;
  }
  // A file just created already has the archive bit and nothing else, which
  // is what nearly every stored file asks for.
  constexpr std::uint16_t kArchiveOnly = 0x20;
  if (fresh && header.attributes == kArchiveOnly) return kDone;
  // The extracted file is already in place here and stays there; a failure returns the system's
  // error number as the result.
  const std::uint32_t err = platform::set_file_attributes(destination, header.attributes);
  return err ? static_cast<std::int32_t>(err) : kDone;
}

// Marks the entry deleted by negating the size in its record: 1200 becomes -1200. Name, offset and
// file data stay, so lookup still finds the entry while get_file answers kNotFound.
std::int32_t delete_file(BaseState& state, const char* base, const char* name) {
  if (empty(base) || empty(name)) return kNoName;
  const BaseIndex* index = fresh_index(state, base);
  if (!index) return kBadBase;
  const SearchResult r = index->find(stored_name(name));
  if (r.broken) return kBadBase;
  if (!r.found) return kNotFound;
  const RecordView rec = index->record(r.slot);
  // Deleting twice would negate the size back: a deleted entry stays deleted.
  if (rec.size <= 0) return kNotFound;
  // Worked out before the release below, because the index and the record view belong to the
  // cache. The size field's place in the record depends on the length of the stored name.
  const std::int64_t at = index->offsets[r.slot] + size_field_offset(rec.name.size());
  std::uint8_t raw[4];
  put_i32(raw, -rec.size);
  state.cache.release(base);
  platform::File f = platform::File::open_read_write(base);
  // Four bytes in place; the rest of the base is untouched.
  if (!f.is_open() || !f.write_at(at, raw, sizeof raw)) return kFailed;
  return kDone;
}

// Works because the item stream stands at the data with the stored header just before it, which is
// what open_source reads. The source may come from a configured base through the fallback; any
// failure to open it is reported as kSourceUnreadable.
std::int32_t copy_file(BaseState& state, const char* source_base, const char* destination_base, const char* name) {
  IStream* stream = nullptr;
  TBaseFileInfo info;
  if (open_item_stream(state, source_base, name, &stream, info) != kDone) return kSourceUnreadable;
  const std::int32_t code = add_file(state, destination_base, name, stream);
  close_item_stream(stream);
  return code;
}

// Builds the listing in memory: a four-byte count, then for each entry a length byte, the name in
// upper case and a four-byte size. A five-letter name takes 1 + 5 + 4 = 10 bytes. Deleted entries
// are included, with their negative sizes.
std::int32_t get_index(BaseState& state, const char* base, IStream* const** listing) {
  if (empty(base)) return kNotABase;
  const BaseIndex* index = state.cache.acquire(base);
  if (!index) return kNotABase;
  std::string bytes(4, '\0');
  put_i32(reinterpret_cast<std::uint8_t*>(&bytes[0]), static_cast<std::int32_t>(index->offsets.size()));
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(index->offsets.size()); ++i) {
    const RecordView rec = index->record(i);
    // The length is taken from the stored name, so plain_name and upper_ascii have to keep the
    // number of characters, or a reader loses its place.
    bytes.push_back(static_cast<char>(rec.name.size()));
    bytes += upper_ascii(plain_name(rec.name));
    std::uint8_t raw[4];
    put_i32(raw, rec.size);
    bytes.append(reinterpret_cast<const char*>(raw), 4);
  }
  state.cache.release(base);
  // Drops the kernel's reference to the previous listing, so a caller who wants to keep that one
  // needs a reference of its own.
  state.listing.reset(new MemoryStream(std::move(bytes)));
  state.listing_ref = state.listing.get();
  // Callers get the address of listing_ref, which stays the same while later calls change the
  // stream it points to.
  if (listing) *listing = &state.listing_ref;
  return kDone;
}

void remove_index(BaseState& state) {
  // Cleared first, so an address handed out earlier leads to null and not to a released stream.
  state.listing_ref = nullptr;
  state.listing.reset();
}

std::int32_t enum_index(BaseState& state, const char* base, std::int32_t* count, EnumFn fn, void* user) {
  if (empty(base)) return kNotABase;
  state.cache.release(base);
  const BaseIndex* index = state.cache.acquire(base);
  if (!index) return kNotABase;
  struct Item {
    std::string name;
    std::int32_t size;
  };
  std::vector<Item> items;
  items.reserve(index->offsets.size());
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(index->offsets.size()); ++i) {
    const RecordView rec = index->record(i);
    // Deleted and empty entries are not passed to the callback.
    if (rec.size > 0) items.push_back({upper_ascii(plain_name(rec.name)), rec.size});
  }
  // Counts every entry in the offset table: with ten entries of which two are deleted, count is 10
  // and the callback runs eight times.
  const auto n = static_cast<std::int32_t>(index->offsets.size());
  state.cache.release(base);
  if (count) *count = n;
  // The callback may call back into the library; it sees our own copy only.
  if (fn)
    for (const Item& it : items) fn(user, it.name.c_str(), it.size);
  return kDone;
}

// Gives the caller a handle of its own, independent of the cache, so it stays usable when the
// cached base is released. Whatever fails, the answer is kNotFound.
std::int32_t open_item(BaseState& state, const char* base, const char* name, TBaseFileInfo& info,
                       platform::File& out) {
  if (lookup_with_fallback(state, base, name, info) != kDone || info.size <= 0) return kNotFound;
  const char* holder = holder_of(state, base, info.where);
  if (!holder) return kNotFound;
  out = platform::File::open_read(holder);
  return out.is_open() ? kDone : kNotFound;
}

std::int32_t open_item_stream(BaseState& state, const char* base, const char* name, IStream** stream,
                              TBaseFileInfo& info) {
  if (stream) *stream = nullptr;
  platform::File f;
  const std::int32_t code = open_item(state, base, name, info, f);
  if (code != kDone) return code;
  // The stream covers the whole base file and merely starts at the item, so it does not stop at
  // the item's end: callers read no more than info.size bytes.
  IStream* s = new FileStream(std::move(f), info.position);
  if (stream)
    *stream = s;
  else
    s->Release();
  // The stream's reference now belongs to the caller, who gives it back through close_item_stream.
  return kDone;
}

void close_item_stream(IStream* stream) {
  if (stream) stream->Release();
}

void ListingDeleter::operator()(IStream* s) const {
  if (s) s->Release();
}

}  // namespace zenkrn::base
