// Fuzz entry: the first byte picks text (even) or binary (odd) loading, the
// rest is the stream a host hands to LoadProps. After loading, the reader
// goes on with a code block and a last entry search. Whatever loads must
// keep the bounds invariant and survive a save and a second load
// unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cast/cast_base.h"
#include "library.h"
#include "memory_istream.h"
#include "proptext/prop_text.h"
#include "zenprs.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::string snapshot(const LXCAST& c) {
  return std::to_string(c.CastType) + " " + std::to_string(c.Left) + " " + std::to_string(c.Top) + " " +
         std::to_string(c.Width) + " " + std::to_string(c.Height) + " " + std::to_string(c.Visible != 0) +
         std::to_string(c.Moveable != 0) + std::to_string(c.CanHaveFocus != 0) + " " +
         std::to_string(c.Transparent) + " " + (c.EventHandlers ? c.EventHandlers : "");
}

LXCAST* make(LXCAST*** cell) {
  lxclient::CastArgs args;
  args.name = "fuzz";
  auto& lib = lxclient::library();
  *cell = lxclient::place_in_cell(lib, new lxclient::TCast_02(lib, args));
  check(*cell != nullptr);
  return **cell;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t text = (data[0] & 1) ? 0 : 1;
  zen_test::MemoryIStream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  LXCAST** cell = nullptr;
  LXCAST* c = make(&cell);
  VARIANT error{};
  const std::uint8_t loaded = c->lpVtbl->LoadProps(c, text, &in, &error);
  check(in.pos <= in.bytes.size());
  check(c->Bounds.Left == c->Left && c->Bounds.Top == c->Top && c->Bounds.Right == c->Left + c->Width &&
        c->Bounds.Bottom == c->Top + c->Height);
  check(loaded || error.vt == VT_BSTR);
  platform::variant_clear(&error);

  if (text) {
    lxclient::proptext::HostStream rest(&in);
    TCodeObject* code = nullptr;
    std::string message, source;
    const int r = lxclient::proptext::ReadCode(rest, c->Owner, "OnInfo", message, 0, 0, &code, source);
    check(r == 1 || !message.empty());
    check(in.pos <= in.bytes.size());
    DestroyCode(&code);
    std::string line;
    lxclient::proptext::FindEntry(rest, line, "}");
  }

  if (loaded) {
    zen_test::MemoryIStream saved;
    check(c->lpVtbl->SaveProps(c, text, &saved) == 1);
    saved.pos = 0;
    LXCAST** cell2 = nullptr;
    LXCAST* again = make(&cell2);
    check(again->lpVtbl->LoadProps(again, text, &saved, &error) == 1);
    // Text keeps what the line format can carry: a value never holds a CR.
    const bool comparable = !c->EventHandlers || std::string(c->EventHandlers).find('\r') == std::string::npos;
    if (!text || comparable) check(snapshot(*again) == snapshot(*c));
    platform::variant_clear(&error);
    again->lpVtbl->FreeCast(again, cell2);
  }
  c->lpVtbl->FreeCast(c, cell);
  return 0;
}
