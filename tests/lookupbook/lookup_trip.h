// One lookup from the pointer into a book's script, under Wine, with the
// real LxServer.exe, LxServerDLL.dll, LxClient.znx, zenprs.dll and
// zenkrn.dll, and doubles of what lies outside them: the lookup hub and a
// text-source plug-in (LxDoubles.dll, inside LxServer.exe), the host player
// (LookupBook.exe) and a debugger window (here, catching the script's
// debugprint). Every step waits with a deadline and, when it fails, says
// what did not happen; the destructor ends every process it started and
// removes what it registered and wrote.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "copydata_window.h"
#include "lx_win32_helpers.h"

namespace lookuptrip {

// The sample dictionary book of the source tree.
struct Book {
  std::string script;   // its OnInfo handler
  std::string entries;  // folder whose *.txt files go into its archive base
};
Book sample_book();

class LookupTrip {
 public:
  // Hears each hop as it is seen: who saw it, what it was.
  using Note = std::function<void(const std::string& who, const std::string& what)>;

  explicit LookupTrip(Note note = nullptr);
  ~LookupTrip();
  LookupTrip(const LookupTrip&) = delete;
  LookupTrip& operator=(const LookupTrip&) = delete;

  // The steps, in this order; each false with failure() set.
  bool make_base(const std::string& entries);  // zbase.exe addmany, in a folder of this run
  bool start_server();                          // LxServer.exe, until its hub is active
  bool open_book(const std::string& script);   // LookupBook.exe, until its cast registered
  // The pointer rests over a window whose plug-in answers `word`; waits for
  // the hub's post and for `lines` lines printed by the book's script.
  bool look_up(const std::string& word, std::size_t lines);
  bool close_book();  // the stop message: the cast unregisters

  const std::string& failure() const { return failure_; }
  const std::string& base() const { return base_; }
  std::vector<std::wstring> posts() const;
  std::vector<std::string> printed() const;
  // Where the pointer rested.
  static constexpr int kX = 380, kY = 260;

 private:
  bool fail(const std::string& what);
  void tell(const std::string& who, const std::string& what) const;
  void end_book();
  void end_server();

  Note note_;
  std::string failure_;
  std::string folder_, base_;
  bool com_ = false;
  bool client_registered_ = false;
  zentest::CopyDataWindow debugger_;
  std::unique_ptr<lxtest::TargetWindow> target_;
  lxtest::ServerProcess server_;
  lxtest::ServerProcess book_;
};

}  // namespace lookuptrip
