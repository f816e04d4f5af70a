// What the desktop and stage routines share: their arguments, window
// handles as scripts hold them, the refusal where there is no desktop, and
// the stage window the host names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/interpreter.h"
#include "interp/value.h"
#include "platform/desktop.h"

namespace zenprs::desktop {

using engine::TInterpret;
using interp::TValue;
using Args = const TValue*;

// Argument i, truncated to 32 bits; a code list whose call has fewer
// arguments raises 1011.
std::int32_t int_arg(Args a, std::size_t n, std::size_t i);
// Argument i as text ("" for a non-text value).
std::string text_arg(Args a, std::size_t n, std::size_t i);

// Script Integers <-> window handles (a handle's value fits in 32 bits).
platform::WindowHandle window_of(std::int32_t n) noexcept;
std::int32_t integer_of(platform::WindowHandle w) noexcept;

// Ends the run with code 0 "Not available on this platform" where the
// system has no desktop.
void require_desktop();

// The stage window (info 10020, s0).
platform::WindowHandle stage_of_host(TInterpret& in);
// The window the stage's window operations act on: its parent when info
// 10092 answers 0 and it has one, else the stage itself.
platform::WindowHandle stage_window(TInterpret& in);
// The window the stage's geometry is read from: its parent when it has
// one.
platform::WindowHandle stage_frame(TInterpret& in);

// The host's answer in s0 of an info request.
std::int32_t ask(TInterpret& in, std::int32_t code, InfoRecord& rec);

}  // namespace zenprs::desktop
