/*
 * Helpers for desktop routines: they fetch checked arguments, convert window handles to and from
 * script integers, and ask the host for its stage window.
 */
#include "desktop/desktop_args.h"

#include "interp/run_time_error.h"

namespace zenprs::desktop {

namespace {
constexpr std::int32_t kInfoUseStageItself = 10092;
}

// A missing argument raises a run error instead of reading past the n values given.
std::int32_t int_arg(Args a, std::size_t n, std::size_t i) {
  if (i >= n) interp::raise_run_error(interp::kErrInvalidParameter);
  return interp::truncate_to_int32(a[i].number);
}

std::string text_arg(Args a, std::size_t n, std::size_t i) {
  if (i >= n) interp::raise_run_error(interp::kErrInvalidParameter);
  return std::string(a[i].text.view());
}

platform::WindowHandle window_of(std::int32_t n) noexcept {
  return static_cast<platform::WindowHandle>(static_cast<std::intptr_t>(n));
}

// Keeps the low 32 bits. Since window_of extends the sign, -2 converted to a handle comes back as
// -2.
std::int32_t integer_of(platform::WindowHandle w) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(w & 0xFFFFFFFFu));
}

void require_desktop() {
  if (!platform::desktop_available()) interp::raise_other_error("Not available on this platform");
}

std::int32_t ask(TInterpret& in, std::int32_t code, InfoRecord& rec) {
  in.info(code, rec);
  return rec.s[0];
}

platform::WindowHandle stage_of_host(TInterpret& in) {
  InfoRecord rec{};
  return window_of(ask(in, kInfoStageWindow, rec));
}

// A nonzero answer from the host selects the stage itself; otherwise its parent is used, or the
// stage when it has none. stage_frame skips that question.
platform::WindowHandle stage_window(TInterpret& in) {
  const platform::WindowHandle stage = stage_of_host(in);
  InfoRecord rec{};
  if (ask(in, kInfoUseStageItself, rec) != 0) return stage;
  const platform::WindowHandle parent = platform::parent_window(stage);
  return parent ? parent : stage;
}

platform::WindowHandle stage_frame(TInterpret& in) {
  const platform::WindowHandle stage = stage_of_host(in);
  const platform::WindowHandle parent = platform::parent_window(stage);
  return parent ? parent : stage;
}

}  // namespace zenprs::desktop
