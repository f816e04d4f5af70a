// TCast_02's properties in the host's movie file: the PROPS section of the
// property text, or 13 bytes and a string in binary form.
#include <limits>
#include <string>

#include "cast/cast_base.h"
#include "variants.h"
#include "library.h"
#include "platform/ansi_text.h"
#include "proptext/binary_value.h"
#include "proptext/prop_text.h"

namespace lxclient {

namespace pt = proptext;

namespace {

// One byte of CastType, four 16-bit numbers and four single bytes: 1 + 8 + 4. FillColor and Locked
// are not in the binary form, so a binary load leaves them as they are.
constexpr std::size_t kBinaryFields = 13;
constexpr char kBinaryError[] = "Error reading properties!";

// Reads the entries of a PROPS section one after another; the first
// missing or bad one stops it with its error text.
class EntryReader {
 public:
  explicit EntryReader(pt::HostStream& stream) : stream_(stream) {}

  // Once error is set, later calls return at once without reading, so LoadProps can ask for entry
  // after entry and test error at the end; the first message is the one kept.
  bool line(const char* name) {
    if (!error.empty()) return false;
    if (pt::FindEntry(stream_, line_, name) == pt::kFound) return true;
    error = pt::expected(name);
    return false;
  }
  // Present or not; the value when present.
  bool optional(const char* name, std::string& value) {
    // An absent entry is no error here, and value then keeps what it held.
    if (!error.empty() || pt::FindEntry(stream_, line_, name) != pt::kFound) return false;
    value = pt::LineValue(line_);
    return true;
  }
  // The number is read as 32 bits and checked against the field's own type before it is narrowed:
  // 40000 for the 16-bit Left gives "Left" out of range! and leaves Left unchanged.
  template <typename T>
  void integer(const char* name, T& field) {
    std::int32_t n = 0;
    if (!line(name) || !pt::ValueToInt(pt::LineValue(line_), n, &error)) return;
    if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) {
      error = "\"" + std::string(name) + "\" out of range!";
      return;
    }
    field = static_cast<T>(n);
  }
  // Booleans read from text are stored as 255 for true.
  void boolean(const char* name, std::uint8_t& field) {
    if (line(name)) field = pt::ValueIsTrue(pt::LineValue(line_)) ? 255 : 0;
  }

  std::string error;

 private:
  pt::HostStream& stream_;
  std::string line_;
};

}  // namespace

std::int32_t ZENCALL TCast_02::SaveProps(std::uint8_t text, IStream* stream) {
  pt::HostStream out(stream);
  if (!text) {
    // The 16-bit numbers go low byte first: 300 is written as 0x2C, 0x01. The order must match the
    // indexes LoadProps uses.
    const unsigned char fields[kBinaryFields] = {
        CastType,
        static_cast<unsigned char>(Left), static_cast<unsigned char>(Left >> 8),
        static_cast<unsigned char>(Top), static_cast<unsigned char>(Top >> 8),
        static_cast<unsigned char>(Width), static_cast<unsigned char>(Width >> 8),
        static_cast<unsigned char>(Height), static_cast<unsigned char>(Height >> 8),
        Visible, Transparent, Moveable, CanHaveFocus};
    out.write(fields, sizeof fields);
    // A null text is written as an empty string, which LoadProps turns back into null.
    pt::WriteBinaryString(out, EventHandlers ? EventHandlers : "");
    return 1;
  }
  pt::TextState& state = library().text;
  pt::WriteLine(out, state, "PROPS");
  pt::WriteLine(out, state, "{");
  {
    // Lives only to the end of this block, so the closing brace is written after the nesting has
    // ended.
    pt::Nested inner(state);
    // LoadProps asks for the entries in this same order, so a new entry belongs at the same place
    // in both.
    pt::WriteProp(out, state, "CastType", integer_variant(CastType));
    pt::WriteProp(out, state, "Left", integer_variant(Left));
    pt::WriteProp(out, state, "Top", integer_variant(Top));
    pt::WriteProp(out, state, "Width", integer_variant(Width));
    pt::WriteProp(out, state, "Height", integer_variant(Height));
    pt::WriteProp(out, state, "Visible", boolean_variant(Visible));
    pt::WriteProp(out, state, "Transparent", integer_variant(Transparent));
    pt::WriteProp(out, state, "Moveable", boolean_variant(Moveable));
    pt::WriteProp(out, state, "CanHaveFocus", boolean_variant(CanHaveFocus));
    pt::WriteProp(out, state, "FillColor", integer_variant(FillColor));
    pt::WriteProp(out, state, "EventHandlers", ansi_variant(EventHandlers));
    pt::WriteProp(out, state, "Locked", boolean_variant(Locked));
  }
  pt::WriteLine(out, state, "}");
  return 1;
}

// Returns 1 on success, else 0 with the text in error. A load in text form writes each field as it
// is read, so one that fails part way leaves the earlier entries changed.
std::uint8_t ZENCALL TCast_02::LoadProps(std::uint8_t text, IStream* stream, VARIANT* error) {
  pt::HostStream in(stream);
  if (!text) {
    unsigned char f[kBinaryFields];
    // A short read is refused before any field is touched.
    if (in.read(f, sizeof f) != sizeof f) {
      set_error(error, kBinaryError);
      return 0;
    }
    CastType = f[0];
    // The cast brings back the sign: 0x2C, 0x01 give 300, and 0xFE, 0xFF give 65534, stored as -2.
    Left = static_cast<std::int16_t>(f[1] | f[2] << 8);
    Top = static_cast<std::int16_t>(f[3] | f[4] << 8);
    Width = static_cast<std::int16_t>(f[5] | f[6] << 8);
    Height = static_cast<std::int16_t>(f[7] | f[8] << 8);
    Visible = f[9];
    Transparent = f[10];
    Moveable = f[11];
    CanHaveFocus = f[12];
    // Done before the string is read, so Bounds fits the new numbers even when that read fails.
    update_bounds();
    std::string handlers;
    if (!pt::ReadBinaryString(in, handlers)) {
      set_error(error, kBinaryError);
      return 0;
    }
    replace_text(EventHandlers, handlers.empty() ? nullptr : handlers.c_str());
    return 1;
  }
  std::string line;
  // A missing PROPS section counts as success and leaves the cast as it was.
  if (pt::FindEntry(in, line, "PROPS") != pt::kFound) return 1;
  EntryReader r(in);
  r.line("{");
  r.integer("CastType", CastType);
  r.integer("Left", Left);
  r.integer("Top", Top);
  r.integer("Width", Width);
  r.integer("Height", Height);
  // Runs even after a failed entry, since Left or Top may have changed before it.
  update_bounds();
  r.boolean("Visible", Visible);
  r.integer("Transparent", Transparent);
  r.boolean("Moveable", Moveable);
  r.boolean("CanHaveFocus", CanHaveFocus);
  r.integer("FillColor", FillColor);
  // After an error the old handlers and Locked stay. Without one, an absent entry resets its field
  // to null or 0.
  if (r.error.empty()) {
    std::string value;
    replace_text(EventHandlers, r.optional("EventHandlers", value) && !value.empty() ? value.c_str() : nullptr);
    // value may still hold the handler text, so it is tested only when Locked was found.
    Locked = r.optional("Locked", value) && pt::ValueIsTrue(value) ? 255 : 0;
  }
  // The closing brace is required: without it the load fails, though the fields are already set.
  r.line("}");
  if (r.error.empty()) return 1;
  set_error(error, r.error);
  return 0;
}

}  // namespace lxclient
