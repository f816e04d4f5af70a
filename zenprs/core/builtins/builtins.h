// The built-in routines that work on evaluated argument values and the
// library's built-in context: their shared types and argument helpers. Each
// family's file holds its rows of the routine table (routines/routine_table.h)
// with the functions behind them.
//
// The engine calls such a routine with the current token on LParen: it
// advances once per argument (over LParen or Comma) and evaluates one simple
// expression each, then call_routine(row, context, args, count, result).
// Functions set result.kind and the field that belongs to it; other fields
// keep what they held. Statements leave `result` alone (pass a scratch).
// Failures are E_RunTimeError: code 0 with the failure's own message for
// conversions, arithmetic and domain errors, malformed expressions, file
// errors that end the run and lack of memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "builtins/script_files.h"
#include "interp/value.h"
#include "routines/routine_table.h"

namespace zenprs::builtins {

using interp::TValue;
using interp::ValueKind;

// What the routines use of the kernel (zenkrn): in zenprs.dll its exports
// (exports/zenkrn_hooks.h). Null pause and resume do nothing; a null base
// or configuration function makes its routine answer as if the kernel had
// no base (203) or no configuration.
struct KernelHooks {
  // Around a modal dialog: PauseKernel and RunKernel.
  void (*pause)() = nullptr;
  void (*resume)() = nullptr;

  // Archive bases; the results are the kernel's own codes.
  std::int32_t (*add_file)(const char* base, const char* file) = nullptr;
  std::int32_t (*delete_file)(const char* base, const char* name) = nullptr;
  std::int32_t (*extract_file)(const char* base, const char* name, const char* destination) = nullptr;
  std::int32_t (*get_file)(const char* base, const char* name) = nullptr;
  // Calls each(user, name) for the live entries in the kernel's order.
  std::int32_t (*enum_index)(const char* base, void* user,
                             void (*each)(void* user, const char* name)) = nullptr;
  // The bytes of one item, at most `limit` of them: 1, or the kernel's
  // code when the item does not open (OpenBase_PASStream); 10 when it
  // cannot be read or is larger than limit.
  std::int32_t (*read_item)(const char* base, const char* name, std::size_t limit,
                            std::string& bytes) = nullptr;

  // Configuration: GetINIFile and ReadINIFile.
  const char* (*ini_file)() = nullptr;
  std::int32_t (*read_ini_file)(const char* name) = nullptr;

  // The display the host names in an info slot: its bits per pixel, or
  // 15/16 for a 16-bit display's pixel format (DDGetPrimaryInfo); 0 for
  // no display. Null: getcolors is not available.
  std::int32_t (*display_colors)(std::int32_t display) = nullptr;
  // ForceVideoSurfaces; null: usevideoram does nothing.
  void (*force_video_surfaces)(std::int32_t flag) = nullptr;
};

// The generator behind `random`: 64-bit state, no hidden globals.
class ScriptRandom {
 public:
  ScriptRandom();  // seeded from the clock
  void seed(std::uint64_t value) noexcept { state_ = value; }
  void seed_from_clock() noexcept;
  std::uint64_t next() noexcept;
  // Uniform in [0, bound); bound must be > 0.
  std::uint64_t below(std::uint64_t bound) noexcept;

 private:
  std::uint64_t state_ = 0;
};

// What the routines need of the library: one per library (Library::builtins).
struct BuiltinContext {
  KernelHooks kernel;
  // The local wall clock as a day number; tests put their own here.
  double (*now)() = nullptr;  // null: the system clock
  // Where `debugprint` sends its line instead of the library's debug
  // channel (tools and tests); null: the channel.
  void (*debug)(std::string_view text) = nullptr;
  ScriptRandom random;
  // Files opened by createfile and openfile and not yet closed.
  ScriptFiles files;
};

// The evaluated arguments of one call.
struct Args {
  const TValue* values;
  std::size_t count;
  const TValue& operator[](std::size_t i) const { return values[i]; }
};

// Runs a routine of the with-context form. A count other than the row's
// raises 1011 (a code list that does not fit its routine).
// std::bad_alloc becomes code 0 "Out of memory".
void call_routine(const Routine& row, BuiltinContext& context, const TValue* args,
                  std::size_t count, TValue& result);

// ---- Argument helpers shared by the families ----

// A number used as a count or a position: truncated toward zero; beyond
// +-2^53 it is clamped (it then means "more than any text holds"). NaN
// raises the invalid floating point operation.
std::int64_t whole_arg(double x);

// The truncated number's low 32 bits, as the platform's truncation to an
// integer gives them; NaN, infinities and numbers beyond 64 bits raise the
// invalid floating point operation.
std::int32_t low32_arg(double x);

// Results.
void set_integer(TValue& result, double n) noexcept;
void set_real(TValue& result, double n) noexcept;
void set_string(TValue& result, std::string_view s);

// The rows of the families.
RoutineList text_routines();
RoutineList number_routines();
RoutineList date_routines();
RoutineList system_routines();
RoutineList file_routines();
RoutineList folder_routines();
RoutineList kernel_routines();

}  // namespace zenprs::builtins
