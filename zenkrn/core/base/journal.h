// Writing into a base in place, made crash-safe with a rollback journal.
//
// Before the first byte of the old file is overwritten, the old bytes of
// every area about to change and the old file size are written to a journal
// beside the base (the base's name + "-journal") and flushed. Then the base
// is written in place and flushed, and removing the journal completes the
// change. Whoever opens a base whose journal is still there puts the old
// bytes back first, so a failure or a crash at any point leaves either the
// old base or the complete new one.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "writer.h"

struct IStream;

namespace zenkrn::base {

std::string journal_name(const char* base);

// Puts back a base whose journal was left behind and removes the journal.
// False when a journal is there but the base cannot be put back now (a
// writer holds it): the base must not be read meanwhile.
bool settle(const char* base);

class InPlaceWriter {
 public:
  InPlaceWriter(const char* base, FaultPlan& faults);
  ~InPlaceWriter();  // a change that was not committed is rolled back
  InPlaceWriter(const InPlaceWriter&) = delete;
  InPlaceWriter& operator=(const InPlaceWriter&) = delete;

  // Opens the existing base for this writer alone (others may still read),
  // first putting back what an interrupted writer left and removing the
  // temporaries of the earlier whole-file writers.
  bool open();
  // Starts a base that does not exist yet; rolling back removes it.
  bool create();

  platform::File& file() { return base_; }
  std::int64_t old_size() const { return old_size_; }

  // The old bytes of [position, position + count) (clipped to the old file)
  // go to the journal; sealed by seal().
  void save(std::int64_t position, std::int64_t count);
  // Flushes what was saved; only then may the saved areas change. May be
  // called again after further saves.
  void seal();

  // Writes at position: inside the old file only within saved and sealed
  // areas, anywhere past its end.
  void write(std::int64_t position, const void* data, std::size_t count);
  void copy(platform::File& from, std::int64_t from_position, std::int64_t position, std::int64_t count);
  void copy(IStream* from, std::int64_t position, std::int64_t count);

  // Flushes the base and removes the journal: the change is complete.
  void commit();

 private:
  void charge_and_write(platform::File& f, std::int64_t position, const void* data, std::size_t count);
  void fault();  // a step failed: throws WriteError
  void write_journal_head();

  std::string base_name_;
  std::string journal_name_;
  FaultPlan& faults_;
  platform::File base_;
  platform::File journal_;
  std::int64_t old_size_ = 0;  // -1: the base did not exist
  std::int64_t journal_end_ = 0;
  std::vector<std::uint8_t> unsealed_;  // saved blocks not yet in the journal
  std::vector<std::pair<std::int64_t, std::int64_t>> saved_;  // sealed areas
  std::vector<std::pair<std::int64_t, std::int64_t>> pending_;  // saved, not sealed
  bool active_ = false;  // the journal may exist: rolled back unless committed
  bool dead_ = false;    // a simulated crash: leave everything as it is
};

}  // namespace zenkrn::base
