// The message dialog, the platform query and `debugprint`.
#include <string>

#include "builtins/builtins.h"
#include "builtins/number_text.h"
#include "builtins/system_builtins.h"
#include "interp/run_time_error.h"
#include "library.h"
#include "platform/dialog.h"
#include "platform/locale_format.h"
#include "platform/os_version.h"

namespace zenprs::builtins {

// Code 1 has no case of its own: it reaches the default together with 0, negative codes and codes
// above 4.
platform::DialogButtons dialog_buttons(std::int32_t code) {
  switch (code) {
    case 2: return platform::DialogButtons::OkCancel;
    case 3: return platform::DialogButtons::YesNo;
    case 4: return platform::DialogButtons::YesNoCancel;
    default: return platform::DialogButtons::Ok;
  }
}

// Zero is a real choice here, the warning icon, so a script that wants no icon has to pass 4 or
// another unlisted code.
platform::DialogIcon dialog_icon(std::int32_t code) {
  switch (code) {
    case 0: return platform::DialogIcon::Warning;
    case 1: return platform::DialogIcon::Error;
    case 2: return platform::DialogIcon::Information;
    case 3: return platform::DialogIcon::Question;
    default: return platform::DialogIcon::None;
  }
}

// The known flag is tested first, so the fields of v do not matter after a failed read. Platform
// id 1 with minor 10 gives 2; platform id 2 with major 6 matches neither inner test and falls
// through to 0.
std::int32_t platform_code(bool known, const platform::OsVersion& v) {
  if (!known) return 0;
  if (v.platform_id == 1) return v.minor == 0 ? 1 : 2;  // 95; 98 (and later 9x)
  if (v.platform_id == 2) {
    if (v.major == 4) return 4;  // NT 4
    if (v.major == 5) return 5;  // 2000 (and the other 5.x)
  }
  return 0;
}

namespace {

// The kernel is resumed however the box ends.
class KernelPause {
 public:
  // Either hook may be unset. The hooks are held by reference, so they must outlive this object.
  explicit KernelPause(const KernelHooks& hooks) : hooks_(hooks) {
    if (hooks_.pause) hooks_.pause();
  }
  ~KernelPause() {
    if (hooks_.resume) hooks_.resume();
  }
  KernelPause(const KernelPause&) = delete;
  KernelPause& operator=(const KernelPause&) = delete;

 private:
  const KernelHooks& hooks_;
};

void dialog(BuiltinContext& c, Args a, TValue& r) {
  const std::string message(a[0].text.view());
  const platform::DialogIcon icon = dialog_icon(low32_arg(a[1].number));
  const platform::DialogButtons buttons = dialog_buttons(low32_arg(a[2].number));
  int answer;
  {
    // The inner block limits the pause to the time the box is open: the kernel is running again
    // before the answer is stored, and also if the call throws.
    KernelPause paused(c.kernel);
    answer = platform::show_message_dialog(message, icon, buttons);
  }
  set_integer(r, answer);
}

void getplatform(BuiltinContext&, Args, TValue& r) {
  platform::OsVersion v;
  const bool known = platform::read_os_version(v);
  set_integer(r, platform_code(known, v));
}

void debugprint(BuiltinContext& c, Args a, TValue&) {
  const TValue& v = a[0];
  std::string line;
  switch (v.kind) {
    // An Integer value is held as a double; going through a 64-bit integer prints it without a
    // decimal separator or exponent.
    case ValueKind::Integer: line = std::to_string(interp::truncate_to_int64(v.number)); break;
    case ValueKind::Real: line = format_general(v.number, platform::decimal_separator()); break;
    case ValueKind::Char: line = std::string(v.text.view().substr(0, 1)); break;
    case ValueKind::String: line = std::string(v.text.view()); break;
    // The text comes from the variant here, not from v.text. A variant that is not a plain BSTR
    // leaves the line empty, and the empty line is still sent.
    case ValueKind::WideString: {
      const VARIANT& w = v.variant.get();
      if (w.vt == VT_BSTR) line = std::string(interp::narrow_bstr(w.bstrVal).view());
      break;
    }
    default: return;  // nothing to show
  }
  if (c.debug)
    c.debug(line);
  else
    debug_out(line);
}

using namespace rows;

// 173 and 194 are function numbers with an Integer result; 1003 lies in the statement range and
// has no result kind, which is why debugprint leaves its result parameter alone.
constexpr Routine kRows[] = {
    own(173, "dialog", "(Message : String; DialogType : Integer; Buttons : Integer) : Integer", "s,i,i", I,
        "Dialog-function")
        .runs(&dialog),
    own(194, "getplatform", "() : Integer", "", I, "GetPlatForm-statement")
        .runs(&getplatform),
    common(1003, "debugprint", "(DebugInfo : Integer/Real/Char/String)", "ircsw")
        .runs(&debugprint),
};

}  // namespace

RoutineList system_routines() { return list_of(kRows); }

}  // namespace zenprs::builtins
