// Writes a whole new file beside its target and puts it in place only when
// every byte is written, so a failure (or a crash) at any point leaves the
// old file as it was.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace zenkrn::base {

// Test seam: pretend the disk fills up or a step fails, or that the
// process dies right there.
struct FaultPlan {
  // Shared by every write (journal and base); the write that goes past it
  // is cut there. < 0: no limit.
  std::int64_t write_bytes_left = -1;
  enum Step { kNoStep, kJournalFlush, kBaseFlush, kJournalRemoval };
  Step fail_step = kNoStep;
  bool fail_replace = false;  // SafeWriter's final rename
  // A fault stops the writer dead: nothing is rolled back or removed, as if
  // the process had ended at that point. crashed tells that it happened.
  bool crash = false;
  bool crashed = false;
  // Counts one fault; true when the writer must now stop without cleaning up.
  bool dies() {
    if (crash) crashed = true;
    return crash;
  }
};

struct WriteError {};   // the new file could not be written
struct SourceError {};  // what was being copied in could not be read

class SafeWriter {
 public:
  SafeWriter(std::string target, FaultPlan& faults);
  ~SafeWriter();
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  bool begin();  // creates the temporary file
  // For a target that does not exist yet: it is written in place and
  // removed again unless committed.
  bool begin_new();
  void write(std::int64_t position, const void* data, std::size_t count);
  // count bytes of `from` at from_position go to `position`.
  void copy(platform::File& from, std::int64_t from_position, std::int64_t position, std::int64_t count);
  void truncate(std::int64_t size);
  // The new file's last-write date (after everything pending is written).
  bool set_last_write(double day_time);
  // Flushes (durable: to the disk), closes and puts the file in place.
  void commit(bool durable);
  // Drops the temporary file; the target stays as it was.
  void abandon();

 private:
  void charge(std::size_t count);
  void die_if_crashing();
  void flush_pending();
  // Small appends are gathered into one write.
  std::vector<unsigned char> pending_;
  std::int64_t pending_at_ = 0;
  std::string target_;
  std::string temp_name_;
  FaultPlan& faults_;
  platform::File temp_;
  bool active_ = false;
  bool direct_ = false;
};

}  // namespace zenkrn::base
