/*
 * Changes a base in place under a rollback journal and undoes changes that were not completed. For
 * an existing base the order is open(), save() for the old areas about to change, seal(), then
 * write() or copy(), and commit(). save() only collects blocks in memory; seal() flushes them to
 * the journal and moves their areas from pending_ to saved_, the list that write() checks. Until
 * commit() removes the journal, the destructor, settle() or a later open() can restore the old
 * state through roll_back().
 */
#include "journal.h"

#include <cstring>

#include "format.h"
#include "streams.h"

namespace zenkrn::base {
namespace {

// Journal layout: magic, old file size (-1: the base did not exist), a
// checksum of both; then blocks of position, length, the old bytes and a
// checksum of the block. A block cut short by a crash was never acted on:
// the base is written only after the journal is flushed.
constexpr char kJournalMagic[8] = {'Z', 'B', 'J', 'R', 'N', 'L', '0', '1'};
constexpr std::size_t kHeadSize = 8 + 8 + 4;
constexpr std::size_t kBlockHead = 8 + 4;
constexpr std::int64_t kChunk = 1 << 20;

// The FNV-1a hash. Passing an earlier result as h continues it, so a block's head and its bytes
// can be hashed in two calls as if they were one run.
std::uint32_t fnv(const std::uint8_t* p, std::size_t n, std::uint32_t h = 2166136261u) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

void put_u32(std::uint8_t* p, std::uint32_t v) { put_i32(p, static_cast<std::int32_t>(v)); }
std::uint32_t get_u32(const std::uint8_t* p) { return static_cast<std::uint32_t>(get_i32(p)); }
// The shifts work on the unsigned value, so the old size -1 is stored as eight 0xFF bytes and
// comes back as -1.
void put_i64(std::uint8_t* p, std::int64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
}
std::int64_t get_i64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<std::int64_t>(v);
}

struct Block {
  std::int64_t position;
  std::vector<std::uint8_t> bytes;
};

// The journal's old size and its complete blocks; false when even the
// head is incomplete (then nothing was written to the base yet).
bool read_journal(platform::File& j, std::int64_t& old_size, std::vector<Block>& blocks) {
  std::uint8_t head[kHeadSize];
  if (!j.read_at(0, head, sizeof head) || std::memcmp(head, kJournalMagic, 8) != 0 ||
      fnv(head, 16) != get_u32(head + 16))
    return false;
  old_size = get_i64(head + 8);
  const std::int64_t size = j.size();
  std::int64_t at = kHeadSize;
  // The smallest block has no bytes and takes 12 + 4. A first block with 100 bytes spans 20 to
  // 136, where the next one starts.
  while (at + static_cast<std::int64_t>(kBlockHead) + 4 <= size) {
    std::uint8_t bh[kBlockHead];
    if (!j.read_at(at, bh, sizeof bh)) break;
    const std::int64_t position = get_i64(bh);
    const std::int32_t length = get_i32(bh + 8);
    // The length is held against the journal's size before it is used for the allocation, so a
    // damaged one cannot ask for more than the file holds.
    if (position < 0 || length < 0 || at + static_cast<std::int64_t>(kBlockHead) + length + 4 > size) break;
    // Four bytes more than the length, so that the checksum arrives in the same read; they are cut
    // off again below.
    Block b{position, std::vector<std::uint8_t>(static_cast<std::size_t>(length) + 4)};
    if (!j.read_at(at + kBlockHead, b.bytes.data(), b.bytes.size())) break;
    const std::uint32_t sum = get_u32(b.bytes.data() + length);
    // The checksum also covers position and length. A mismatch ends the reading, but the blocks
    // before it are kept and still count.
    if (fnv(b.bytes.data(), static_cast<std::size_t>(length), fnv(bh, sizeof bh)) != sum) break;
    b.bytes.resize(static_cast<std::size_t>(length));
    blocks.push_back(std::move(b));
    at += static_cast<std::int64_t>(kBlockHead) + length + 4;
  }
  return true;
}

// Puts the old bytes back into the open base, then removes the journal.
// The blocks go back last first, so the oldest copy of a byte wins.
bool roll_back(platform::File* base, const std::string& base_name, const std::string& journal) {
  platform::File j = platform::File::open_read(journal.c_str());
  // A journal that does not exist means there is nothing to undo; one that exists but cannot be
  // opened is a failure.
  if (!j.is_open()) return !platform::file_exists(journal.c_str());
  std::int64_t old_size = 0;
  std::vector<Block> blocks;
  if (read_journal(j, old_size, blocks)) {
    if (old_size < 0) {
      // The base was being created, so undoing means deleting it, and its handle is closed first.
      if (base) base->close();
      platform::remove_file(base_name.c_str());
    } else if (base && base->is_open()) {
      for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
        if (!base->write_at(b->position, b->bytes.data(), b->bytes.size())) return false;
      // Truncating drops what was appended. The flush must come before the journal is removed, or
      // a crash in between could lose both the old bytes and their copy.
      if (!base->truncate(old_size) || !base->flush()) return false;
    } else {
      return false;
    }
  }
  j.close();
  return platform::remove_file(journal.c_str());
}

}  // namespace

std::string journal_name(const char* base) { return std::string(base ? base : "") + "-journal"; }

bool settle(const char* base) {
  const std::string journal = journal_name(base);
  if (!platform::file_exists(journal.c_str())) return true;
  platform::File f = platform::File::open_exclusive(base);
  // No base but a journal: a creation that never got as far as the base.
  if (!f.is_open() && platform::file_exists(base)) return false;
  // Without an open base, roll_back succeeds only if the journal belongs to a creation or its head
  // is incomplete; otherwise it returns false and the journal stays.
  return roll_back(f.is_open() ? &f : nullptr, base, journal);
}

InPlaceWriter::InPlaceWriter(const char* base, FaultPlan& faults)
    : base_name_(base), journal_name_(journal_name(base)), faults_(faults) {}

InPlaceWriter::~InPlaceWriter() {
  // After a simulated crash the journal is left in place, as a real one would leave it, for the
  // next settle() or open().
  if (dead_ || !active_) return;
  journal_.close();
  roll_back(&base_, base_name_, journal_name_);
}

bool InPlaceWriter::open() {
  base_ = platform::File::open_exclusive(base_name_.c_str());
  if (!base_.is_open()) return false;
  if (platform::file_exists(journal_name_.c_str()) && !roll_back(&base_, base_name_, journal_name_)) return false;
  // Temporaries of the earlier writers, which built a whole new base beside the old one.
  platform::remove_files_with_prefix((base_name_ + ".~zb").c_str());
  // Read only after the rollback, which may have changed the size.
  old_size_ = base_.size();
  // A negative size must not pass, since -1 marks a base under creation.
  return old_size_ >= 0;
}

bool InPlaceWriter::create() {
  // Removes a half-made base of an interrupted creation, which would otherwise fail the existence
  // test below.
  settle(base_name_.c_str());
  if (platform::file_exists(base_name_.c_str())) return false;
  old_size_ = -1;
  journal_ = platform::File::create(journal_name_.c_str());
  if (!journal_.is_open()) return false;
  active_ = true;
  // The journal reaches the disk before the base file exists, so a crash after this point leaves a
  // mark that the new file is to be removed.
  write_journal_head();
  seal();
  base_ = platform::File::create_exclusive(base_name_.c_str());
  if (!base_.is_open()) {
    // Somebody else's base may be there now: only the journal goes.
    journal_.close();
    platform::remove_file(journal_name_.c_str());
    active_ = false;
    return false;
  }
  return true;
}

void InPlaceWriter::write_journal_head() {
  std::uint8_t head[kHeadSize];
  std::memcpy(head, kJournalMagic, 8);
  put_i64(head + 8, old_size_);
  put_u32(head + 16, fnv(head, 16));
  // The head only joins the buffer here; the next seal() writes it together with the first blocks.
  unsealed_.insert(unsealed_.end(), head, head + sizeof head);
}

// When the plan says the process dies, both files are closed and dead_ keeps the destructor from
// rolling back. Otherwise the error takes the normal path and the destructor undoes the change.
void InPlaceWriter::fault() {
  if (faults_.dies()) {
    dead_ = true;
    base_.close();
    journal_.close();
  }
  throw WriteError{};
}

void InPlaceWriter::charge_and_write(platform::File& f, std::int64_t position, const void* data, std::size_t count) {
  std::size_t allowed = count;
  // A negative allowance means no limit. With 100 bytes left, a write of 250 puts down 100, leaves
  // 0 and then fails; a write of exactly 100 still succeeds.
  const bool cut = faults_.write_bytes_left >= 0 && static_cast<std::uint64_t>(faults_.write_bytes_left) < count;
  if (cut) allowed = static_cast<std::size_t>(faults_.write_bytes_left);
  if (faults_.write_bytes_left >= 0) faults_.write_bytes_left -= static_cast<std::int64_t>(allowed);
  // A cut write puts down what fitted, as a full disk or a crash would.
  if (allowed && !f.write_at(position, data, allowed)) throw WriteError{};
  if (cut) fault();
}

void InPlaceWriter::save(std::int64_t position, std::int64_t count) {
  if (old_size_ < 0) return;
  if (position < 0) position = 0;
  // Bytes past the old end need no copy, since truncating removes them: with an old size of 1000,
  // saving 300 bytes at 900 keeps only 900 to 1000.
  if (position + count > old_size_) count = old_size_ - position;
  if (count <= 0) return;
  // The journal is created by the first save that has something to protect.
  if (!active_) {
    journal_ = platform::File::create(journal_name_.c_str());
    if (!journal_.is_open()) throw WriteError{};
    active_ = true;
    write_journal_head();
  }
  std::vector<std::uint8_t> block(kBlockHead + static_cast<std::size_t>(count) + 4);
  put_i64(block.data(), position);
  put_i32(block.data() + 8, static_cast<std::int32_t>(count));
  // Reads what the base holds now, so an area must be saved before it is written. A second save
  // may pick up changed bytes, which is why roll_back goes from last to first.
  if (!base_.read_at(position, block.data() + kBlockHead, static_cast<std::size_t>(count))) throw WriteError{};
  put_u32(block.data() + kBlockHead + count, fnv(block.data() + kBlockHead, static_cast<std::size_t>(count),
                                                 fnv(block.data(), kBlockHead)));
  unsealed_.insert(unsealed_.end(), block.begin(), block.end());
  pending_.emplace_back(position, position + count);
}

void InPlaceWriter::seal() {
  if (unsealed_.empty()) return;
  charge_and_write(journal_, journal_end_, unsealed_.data(), unsealed_.size());
  journal_end_ += static_cast<std::int64_t>(unsealed_.size());
  unsealed_.clear();
  if (faults_.fail_step == FaultPlan::kJournalFlush) fault();
  if (!journal_.flush()) throw WriteError{};
  platform::sync_folder_of(journal_name_.c_str());
  // Areas open up for writing only here, after the flush; if a step above throws, they stay
  // pending and write() refuses them.
  saved_.insert(saved_.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

void InPlaceWriter::write(std::int64_t position, const void* data, std::size_t count) {
  if (!base_.is_open() || dead_) throw WriteError{};
  if (count == 0) return;
  // Bytes of the old file change only where the journal holds them.
  const std::int64_t end = position + static_cast<std::int64_t>(count);
  if (position < old_size_) {
    const std::int64_t old_end = end < old_size_ ? end : old_size_;
    bool covered = false;
    // One sealed area must cover the whole old part; two adjoining ones do not add up. With an old
    // size of 1000, 100 bytes at 950 need an area containing 950 to 1000. A new base has old size
    // -1 and skips this check.
    for (const auto& s : saved_) covered = covered || (s.first <= position && old_end <= s.second);
    if (!covered) throw WriteError{};
  }
  charge_and_write(base_, position, data, count);
}

void InPlaceWriter::copy(platform::File& from, std::int64_t from_position, std::int64_t position, std::int64_t count) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count < kChunk ? count : kChunk));
  while (count > 0) {
    const std::size_t n = static_cast<std::size_t>(count < kChunk ? count : kChunk);
    // SourceError tells the caller that reading the source failed, as opposed to WriteError for
    // the base or its journal.
    if (!from.read_at(from_position, buffer.data(), n)) throw SourceError{};
    write(position, buffer.data(), n);
    from_position += static_cast<std::int64_t>(n);
    position += static_cast<std::int64_t>(n);
    count -= static_cast<std::int64_t>(n);
  }
}

void InPlaceWriter::copy(IStream* from, std::int64_t position, std::int64_t count) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count < kChunk ? count : kChunk));
  while (count > 0) {
    const std::int64_t n = count < kChunk ? count : kChunk;
    if (!stream_read_exact(from, buffer.data(), n)) throw SourceError{};
    write(position, buffer.data(), static_cast<std::size_t>(n));
    position += n;
    count -= n;
  }
}

void InPlaceWriter::commit() {
  if (!base_.is_open() || dead_) throw WriteError{};
  if (faults_.fail_step == FaultPlan::kBaseFlush) fault();
  // The new bytes must be on disk before the journal goes, because without it the old ones cannot
  // be restored.
  if (!base_.flush()) throw WriteError{};
  if (!active_) return;  // nothing of the old file changed
  journal_.close();
  if (faults_.fail_step == FaultPlan::kJournalRemoval) fault();
  // This removal is the moment the change becomes final. If it fails, active_ is still set and the
  // destructor rolls back.
  if (!platform::remove_file(journal_name_.c_str())) throw WriteError{};
  active_ = false;
}

}  // namespace zenkrn::base
