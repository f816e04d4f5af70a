/*
 * Positioned writes go to a working file, which is either a temporary one beside the target or the
 * new target itself, and only a commit makes the result final. After a successful begin or
 * begin_new, small adjoining writes collect in pending_ and reach the file when a gap, a full
 * buffer or a truncate, date or commit step forces them out. Failures surface as exceptions while
 * active_ stays set, so the destructor still removes the uncommitted file.
 */
#include "writer.h"

#include <cstdio>
#include <vector>

namespace zenkrn::base {

SafeWriter::SafeWriter(std::string target, FaultPlan& faults) : target_(std::move(target)), faults_(faults) {}

SafeWriter::~SafeWriter() { abandon(); }

bool SafeWriter::begin() {
  // Named here, not up front: a writer that goes straight to a new target
  // (one per extracted file) needs no name and no process id.
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".~zb%lx", static_cast<unsigned long>(platform::process_id()));
  temp_name_ = target_ + suffix;
  temp_ = platform::File::create(temp_name_.c_str());
  active_ = temp_.is_open();
  return active_;
}

bool SafeWriter::begin_new() {
  temp_ = platform::File::create_new(target_.c_str());
  if (!temp_.is_open()) return false;
  // Set only after creation succeeded, so abandon can remove a file this writer made but not one
  // that was already there.
  temp_name_ = target_;
  direct_ = true;
  active_ = true;
  return true;
}

// Charged when write is called, before gathering. With 10 bytes left, a write of 10 passes and
// leaves 0; one of 11 throws with none of its bytes taken.
void SafeWriter::charge(std::size_t count) {
  if (faults_.write_bytes_left < 0) return;
  if (static_cast<std::uint64_t>(faults_.write_bytes_left) < count) {
    faults_.write_bytes_left = 0;
    die_if_crashing();
    throw WriteError{};
  }
  faults_.write_bytes_left -= static_cast<std::int64_t>(count);
}

namespace {
constexpr std::size_t kGather = 256 * 1024;
}

void SafeWriter::flush_pending() {
  if (pending_.empty()) return;
  const bool ok = temp_.write_at(pending_at_, pending_.data(), pending_.size());
  // Cleared even on failure, so a later flush doesn't retry these bytes.
  pending_.clear();
  if (!ok) throw WriteError{};
}

void SafeWriter::write(std::int64_t position, const void* data, std::size_t count) {
  if (!active_) throw WriteError{};
  charge(count);
  if (count == 0) return;
  const auto* p = static_cast<const unsigned char*>(data);
  // With 50 bytes pending at 100, only a write at 150 joins them. Anything else flushes first,
  // which keeps writes in call order where they overlap.
  if (!pending_.empty() && position == pending_at_ + static_cast<std::int64_t>(pending_.size()) &&
      pending_.size() + count <= kGather) {
    pending_.insert(pending_.end(), p, p + count);
    return;
  }
  flush_pending();
  if (count >= kGather) {
    if (!temp_.write_at(position, data, count)) throw WriteError{};
    return;
  }
  pending_at_ = position;
  pending_.assign(p, p + count);
}

bool SafeWriter::set_last_write(double day_time) {
  if (!active_) return false;
  flush_pending();
  return temp_.set_last_write(day_time);
}

void SafeWriter::copy(platform::File& from, std::int64_t from_position, std::int64_t position, std::int64_t count) {
  std::vector<unsigned char> buffer(static_cast<std::size_t>(count < (1 << 20) ? count : (1 << 20)));
  while (count > 0) {
    const std::size_t chunk = static_cast<std::size_t>(count < static_cast<std::int64_t>(buffer.size())
                                                           ? count
                                                           : static_cast<std::int64_t>(buffer.size()));
    // A separate error type lets the caller tell an unreadable source from a failed output.
    if (!from.read_at(from_position, buffer.data(), chunk)) throw SourceError{};
    write(position, buffer.data(), chunk);
    from_position += static_cast<std::int64_t>(chunk);
    position += static_cast<std::int64_t>(chunk);
    count -= static_cast<std::int64_t>(chunk);
  }
}

void SafeWriter::truncate(std::int64_t size) {
  if (!active_) throw WriteError{};
  // Bytes still pending past size would otherwise lengthen the file again after the cut.
  flush_pending();
  if (!temp_.truncate(size)) throw WriteError{};
}

void SafeWriter::commit(bool durable) {
  if (!active_) throw WriteError{};
  flush_pending();
  if (durable && !temp_.flush()) throw WriteError{};
  temp_.close();
  if (!direct_ && faults_.fail_replace) {
    die_if_crashing();
    throw WriteError{};
  }
  // A direct file already bears its final name. If the replace fails, active_ is still true and
  // abandon removes the temporary file.
  if (!direct_ && !platform::replace_file(temp_name_.c_str(), target_.c_str(), durable)) throw WriteError{};
  active_ = false;
}

void SafeWriter::die_if_crashing() {
  if (!faults_.dies()) return;
  pending_.clear();
  temp_.close();
  // Makes the destructor's abandon return before it removes the file.
  active_ = false;  // what is on disk stays there
}

void SafeWriter::abandon() {
  pending_.clear();
  if (!active_) return;
  temp_.close();
  platform::remove_file(temp_name_.c_str());
  active_ = false;
}

}  // namespace zenkrn::base
