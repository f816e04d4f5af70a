// TCast_LxClient in the host's movie file: the PROPS section and the CODE
// section with the OnInfo block. Binary mode carries nothing.
#include <string>

#include "cast/lxclient_cast.h"
#include "library.h"
#include "platform/ansi_text.h"
#include "proptext/prop_text.h"
#include "variants.h"
#include "zenprs.h"

namespace lxclient {

namespace pt = proptext;

// The entries are written in the order in which LoadProps looks for them; change both together.
// Binary mode writes nothing and still returns 1.
std::int32_t ZENCALL TCast_LxClient::SaveProps(std::uint8_t text, IStream* stream) {
  if (!text) return 1;
  pt::HostStream out(stream);
  pt::TextState& state = library().text;
  const std::string client_info = platform::wide_to_ansi(ClientInfo.data(), ClientInfo.size());
  pt::WriteLine(out, state, "PROPS");
  pt::WriteLine(out, state, "{");
  pt::WriteProp(out, state, "Enabled", boolean_variant(Enabled));
  pt::WriteProp(out, state, "ClientInfo", ansi_variant(client_info.c_str()));
  pt::WriteProp(out, state, "Book", ansi_variant(Book.c_str()));
  pt::WriteProp(out, state, "AutoConnect", boolean_variant(AutoConnect));
  pt::WriteLine(out, state, "}");
  if (HasEventCode()) {
    pt::WriteLine(out, state, "CODE");
    pt::WriteLine(out, state, "{");
    {
      // The extra scope ends this object before the closing brace is written, so only the code
      // block is nested.
      pt::Nested inner(state);
      pt::WriteCode(out, state, "OnInfo", OnInfoCode);
    }
    pt::WriteLine(out, state, "}");
  }
  return 1;
}

// Returns 0 only for a broken section, with the reason in error. Fields are assigned as they are
// read, so a failure further down leaves the earlier ones already changed.
std::uint8_t ZENCALL TCast_LxClient::LoadProps(std::uint8_t text, IStream* stream, VARIANT* error) {
  if (!text) return 1;
  pt::HostStream in(stream);
  std::string line;
  const auto fail = [&](const std::string& why) -> std::uint8_t {
    set_error(error, why);
    return 0;
  };
  // The section may be absent: the fields then keep their values and the search goes on with CODE.
  if (pt::FindEntry(in, line, "PROPS") == pt::kFound) {
    if (pt::FindEntry(in, line, "{") != pt::kFound) return fail(pt::kOpenBraceExpected);
    // Enabled is the one required entry. The others fall back when missing: ClientInfo and Book to
    // empty text, AutoConnect to 1.
    if (pt::FindEntry(in, line, "Enabled") != pt::kFound) return fail(pt::expected("Enabled"));
    Enabled = pt::ValueIsTrue(pt::LineValue(line)) ? 1 : 0;
    ClientInfo = pt::FindEntry(in, line, "ClientInfo") == pt::kFound
                     ? wide_text(pt::LineValue(line))
                     : WideText();
    Book = pt::FindEntry(in, line, "Book") == pt::kFound ? pt::LineValue(line) : std::string();
    AutoConnect = pt::FindEntry(in, line, "AutoConnect") == pt::kFound ? pt::ValueIsTrue(pt::LineValue(line)) : 1;
    if (pt::FindEntry(in, line, "}") != pt::kFound) return fail(pt::kCloseBraceExpected);
  }
  // Without a CODE section the load succeeds and the current handler stays, which for a new cast
  // is the default one.
  if (pt::FindEntry(in, line, "CODE") != pt::kFound) return 1;
  if (pt::FindEntry(in, line, "{") != pt::kFound) return fail(pt::kOpenBraceExpected);
  std::string why;
  std::string source;
  TCodeObject* code = nullptr;
  if (!pt::ReadCode(in, Owner, "OnInfo", why, Movie, Score, &code, source)) {
    // The handler in force stays; the reason is reported, the load goes on.
    set_error(error, why);
    return 1;
  }
  // The old handler is destroyed only when there is a new one to take its place; a null result
  // keeps it.
  if (code) {
    DestroyCode(&OnInfoCode);
    OnInfoCode = code;
  }
  if (pt::FindEntry(in, line, "}") != pt::kFound) return fail(pt::kCloseBraceExpected);
  return 1;
}

}  // namespace lxclient
