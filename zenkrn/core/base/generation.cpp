/*
 * Merges the indexes of several bases into one new base that holds entry records but no file data.
 * setup_generation creates the context and counts the entries; do_generation takes ownership of
 * it, gathers the records in memory and writes the result in one go. When a name occurs more than
 * once, the first one met in source order stays and later ones are only reported. The context
 * keeps a pointer to the caller's sources, so that array and its names must live until
 * do_generation returns.
 */
#include "generation.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "format.h"
#include "platform/file.h"
#include "writer.h"

namespace zenkrn::base {
namespace {

void tell(GenerationContext& c, std::int32_t position, const char* message) {
  if (c.callback) c.callback(c.user, position, false, message);
}

// Without a callback the answer is no, so the run cannot be aborted.
bool ask_abort(GenerationContext& c) { return c.callback && c.callback(c.user, 0, true, nullptr); }

std::string not_valid(const char* name) {
  return std::string("ERROR! The file : ") + name + " is NOT a valid Zentrovista base";
}

}  // namespace

std::int32_t setup_generation(BaseState& state, GenerationContext*& context, GenerationFn callback, void* user,
                              std::int32_t step, ZenIndexSource* sources, std::int32_t source_count,
                              const char* output) {
  auto* c = new GenerationContext;
  c->sources = sources;
  c->source_count = sources && source_count > 0 ? source_count : 0;
  c->callback = callback;
  c->user = user;
  c->step = step;
  c->countdown = step;
  c->output = output ? output : "";
  context = c;
  for (std::int32_t i = 0; i < c->source_count; ++i) {
    ZenIndexSource& s = sources[i];
    if (!s.name || !*s.name) {
      tell(*c, 0, "ERROR! Trying to open an undefined file");
      continue;
    }
    const BaseIndex* index = state.cache.acquire(s.name);
    if (!index) {
      tell(*c, 0, not_valid(s.name).c_str());
      // Clearing the name in the caller's array makes do_generation skip this source without a
      // second message.
      s.name = nullptr;
      continue;
    }
    c->total += index->header.count;
  }
  return c->total;
}

std::int32_t do_generation(BaseState& state, GenerationContext* context) {
  if (!context) return 1;
  // Frees the context on every way out, so the caller must not use it afterwards.
  std::unique_ptr<GenerationContext> owner(context);
  GenerationContext& c = *context;

  std::string records;             // positions relative to the first record
  std::vector<std::int32_t> rel;   // offset table, relative
  FirstByteTable table{};
  std::int32_t count = 0;
  bool aborted = false;
  // The returned view points into records and is void once a record is appended; the search below
  // ends before that happens.
  auto name_at = [&](std::int32_t i) {
    RecordView v;
    read_record(reinterpret_cast<const std::uint8_t*>(records.data()) + rel[i],
                records.size() - static_cast<std::size_t>(rel[i]), v);
    return v.name;
  };

  for (std::int32_t b = 0; b < c.source_count && !aborted; ++b) {
    const ZenIndexSource& s = c.sources[b];
    if (!s.name || !*s.name) continue;
    BaseIndex index;
    if (load_index(s.name, index) != LoadStatus::kOk) {
      tell(c, 0, not_valid(s.name).c_str());
      continue;
    }
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(index.offsets.size()) && !aborted; ++i) {
      const RecordView rec = index.record(i);
      // The kind byte carries the source's number, while position and size remain those within the
      // source base.
      const TIndexInfo entry{std::string(rec.name), static_cast<std::uint8_t>(s.number), rec.position, rec.size};
      if (count == 0) {
        // The creating entry: slot 0, not counted in the table.
        append_record(entry, records);
        rel.push_back(0);
        count = 1;
      } else {
        const SearchResult r = search(table, count, entry.name, name_at);
        if (r.broken) return 1;
        if (r.found) {
          const std::string msg = "File : " + plain_name(entry.name) + " in base : " + s.name + " is redundant!";
          tell(c, 0, msg.c_str());
        } else {
          count_new_name(table, static_cast<std::uint8_t>(entry.name[0]));
          // Records stay in order of arrival and only this offset list is sorted. The offset is
          // the size before the append: after "A" (11 bytes), "B" sorts first and rel becomes {11,
          // 0}.
          rel.insert(rel.begin() + r.insert_at, static_cast<std::int32_t>(records.size()));
          append_record(entry, records);
          ++count;
        }
      }
      ++c.counter;
      tell(c, c.counter, nullptr);
      // A step of 100 asks at every hundredth entry, redundant ones included; a step of zero or
      // less asks after each entry.
      if (--c.countdown <= 0) {
        if (ask_abort(c))
          aborted = true;
        else
          c.countdown = c.step;
      }
    }
  }

  // An index without a single entry would not be a valid base.
  if (count == 0 || c.output.empty()) return 1;
  const std::int64_t total = kDataStart + static_cast<std::int64_t>(records.size()) + 4 * static_cast<std::int64_t>(count);
  // Offsets in the file are signed 32-bit, so a larger result could not be addressed.
  if (total > 0x7FFFFFFF) return 1;

  TBaseHeader h;
  h.base_id = 0;
  h.created = h.modified = platform::today();
  h.index_offset = static_cast<std::int32_t>(kDataStart);
  h.count = count;
  std::string out(static_cast<std::size_t>(kDataStart), '\0');
  std::copy(kMagic, kMagic + kMagicSize, out.begin());
  encode_header(h, reinterpret_cast<std::uint8_t*>(&out[kHeaderOffset]));
  encode_table(table, reinterpret_cast<std::uint8_t*>(&out[kTableOffset]));
  out += records;
  for (std::int32_t r : rel) {
    std::uint8_t raw[4];
    // Relative offsets become file positions here: 11 turns into 1086, as the records start at
    // 1075.
    put_i32(raw, static_cast<std::int32_t>(r + kDataStart));
    out.append(reinterpret_cast<const char*>(raw), 4);
  }
  // A cached output base may be held open: Windows will not replace it then.
  state.cache.release(c.output.c_str());
  try {
    SafeWriter w(c.output, state.faults);
    if (!w.begin()) return 1;
    w.write(0, out.data(), out.size());
    w.commit(true);
    state.cache.release(c.output.c_str());
  } catch (const WriteError&) {
    return 1;
  }
  // After an abort the entries gathered so far have still been written, yet the result is 1.
  return aborted ? 1 : 0;
}

}  // namespace zenkrn::base
