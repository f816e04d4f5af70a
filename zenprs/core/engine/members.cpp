// Member access: properties and methods of cast members through the host,
// and of automation objects through their dispatch interface. Also the
// debugger's reduced operand (the watch form).
#include <cstring>
#include <new>
#include <vector>

#include "engine/depth_guard.h"
#include "engine/engine_state.h"
#include "engine/info_text.h"
#include "engine/interpreter.h"
#include "engine/variants.h"
#include "interp/host_values.h"
#include "interp/operators.h"
#include "library.h"

namespace zenprs::engine {

using interp::raise_other_error;
using interp::raise_run_error;

namespace {

// These requests go through `info`, which answers in the same InfoRecord that carried the
// question. A record used for one request must therefore be refilled or zeroed before the next.
enum : std::int32_t {
  kInfoMemberPlace = 10081,   // member -> s1 frame, s2 channel
  kInfoMemberMovie = 10109,   // member -> s1 movie
  kInfoMemberScore = 10110,   // member -> s1 score
  kInfoMemberAt = 10113,      // frame, channel -> s2 member
};

// Folds only the ASCII letters A to Z; any other byte must match exactly. The lengths are compared
// first, so "me" matches "ME" but not "me2".
bool same_name_ci(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Member statements and references use the referenced member's score and
// movie for their host calls; the run's own are back when they are done.
class PlaceGuard {
 public:
  // Saves the run's movie and score by value. The destructor puts them back on every exit,
  // including a raised error, so the code in between may change `in.movie` and `in.score` freely.
  explicit PlaceGuard(TInterpret& in) : in_(in), movie_(in.movie), score_(in.score) {}
  ~PlaceGuard() {
    in_.movie = movie_;
    in_.score = score_;
  }
  PlaceGuard(const PlaceGuard&) = delete;
  PlaceGuard& operator=(const PlaceGuard&) = delete;
  std::int32_t movie() const { return movie_; }
  std::int32_t score() const { return score_; }

 private:
  TInterpret& in_;
  std::int32_t movie_;
  std::int32_t score_;
};

}  // namespace

// Tells `member_id` how far it may trust an id kept on the name's node. Explicit and ObjectVar
// places may reuse it, Calling stores it but asks again each time, and Score neither reads nor
// stores it under a place.
enum class PlaceSource { Explicit, Calling, ObjectVar, Score };

struct MemberPlace {
  std::int32_t frame = 0;
  std::int32_t channel = 0;
  double number = 0;  // evaluated last before the member name (the cache key)
  PlaceSource source = PlaceSource::Explicit;
};

// The engine's member access, with access to its walk.
struct MemberAccess {
  TInterpret& in;

  HostFunctions& host() { return in.library().engine.host; }

  // `[` f `,` c `]` after a CastRef, evaluated in the current score.
  void position(MemberPlace& place) {
    in.advance();  // over CastRef, onto LBracket
    in.advance();
    TValue f, c;
    in.simple_expression(f);
    in.advance();  // over Comma
    in.simple_expression(c);
    in.last_token = in.current();
    in.advance();  // over RBracket
    place.frame = interp::truncate_to_int32(f.number);
    place.channel = interp::truncate_to_int32(c.number);
    place.number = c.number;
  }

  void calling_cast(MemberPlace& place) {
    // The place is that of the owner of the running code, or of handle 0 when no code is set.
    // `number` stays 0, which `member_id` never accepts as a cache key.
    InfoRecord r{};
    r.s[0] = in.code ? in.code->Owner : 0;
    in.info(kInfoMemberPlace, r);
    place.frame = r.s[1];
    place.channel = r.s[2];
    place.source = PlaceSource::Calling;
    in.last_token = in.current();
    in.advance();
  }

  void object_variable(MemberPlace& place) {
    TokenTypeEdit* n = in.current();
    bool global = n->Kind == NodeKind::GlobalObjVar;
    in.last_token = n;
    in.advance();
    // The variable's token is already passed, because `subscript` looks for an index at the
    // current token. `n` still supplies the variable's slot for the load.
    std::int64_t index;
    TValue h;
    if (in.subscript(index))
      in.load(h, n->Code, global, index);
    else
      in.load(h, n->Code, global);
    place.source = PlaceSource::ObjectVar;
    place.number = h.number;
    std::int32_t handle = interp::truncate_to_int32(h.number);
    // A zero handle is not an error here: the host is not asked anything, and the later property
    // or method call receives frame 0 and channel 0.
    if (handle == 0) return;  // frame and channel 0, in the run's own movie and score
    InfoRecord r{};
    r.s[0] = handle;
    in.info(kInfoMemberScore, r);
    std::int32_t member_score = r.s[1];
    r = InfoRecord{};
    r.s[0] = handle;
    in.info(kInfoMemberMovie, r);
    std::int32_t member_movie = r.s[1];
    r = InfoRecord{};
    r.s[0] = handle;
    in.info(kInfoMemberPlace, r);
    place.frame = r.s[1];
    place.channel = r.s[2];
    // Changed only after all three queries have returned, so each of them is still made with the
    // run's own movie and score. The PlaceGuard of the calling method undoes the change.
    in.score = member_score;
    in.movie = member_movie;
  }

  // The score of a ScoreRef node: its cache, or the host's handle for the
  // name (cached). Leaves the current token after the `!`.
  void score_reference() {
    TokenTypeEdit* n = in.current();
    std::int32_t handle = n->Code;
    // The host is asked by name only while the node's Code is 0. A failed lookup raises before
    // anything is stored, so the next run asks again.
    if (handle == 0) {
      if (!host().getscorehandle) TInterpret::raise_not_assigned();
      handle = host().getscorehandle(in.movie, n->Text.c_str());
      if (handle == 0) raise_run_error(interp::kErrInvalidScoreName);
      n->Code = handle;
    }
    in.advance();  // onto Bang
    in.advance();
    // From here on expressions and host calls use this score. It stays in force until the caller's
    // PlaceGuard ends, so this method must run under one.
    in.score = handle;
  }

  // Everything before the member name. Leaves the current token on the `.`
  // when a member name follows.
  void address(MemberPlace& place) {
    switch (in.kind()) {
      case NodeKind::CastRef: position(place); break;
      case NodeKind::KwCallingCast: calling_cast(place); break;
      case NodeKind::LocalObjVar:
      case NodeKind::GlobalObjVar: object_variable(place); break;
      case NodeKind::ScoreRef:
        // The score has to be switched before `position`, because the frame and channel
        // expressions are evaluated in the score named. The source is set afterwards, since
        // `position` leaves it at Explicit.
        score_reference();
        if (!in.at(NodeKind::CastRef)) raise_other_error("Invalid code list");
        position(place);
        place.source = PlaceSource::Score;
        break;
      default: raise_other_error("Invalid code list");
    }
  }

  // The member name after the `.` (current): its id. Leaves the current
  // token after the name.
  std::int32_t member_id(const MemberPlace& place) {
    TokenTypeEdit* m = in.current();
    if (!m) raise_other_error("Invalid code list");
    std::int32_t id;
    if (m->Kind == NodeKind::ObjMember) {
      bool cacheable = place.source == PlaceSource::Explicit || place.source == PlaceSource::ObjectVar;
      // Example: `[3,5].x` first asks the host and gets, say, id 12, leaving Code 12 and Value 5
      // on the node. The next run with channel 5 returns 12 at once; a run with channel 6 asks
      // again and overwrites both. Key 0 never matches, so such a place is looked up each time.
      if (cacheable && place.number != 0 && place.number == m->Value && m->Code != 0) {
        id = m->Code;
      } else {
        InfoRecord r{};
        set_record_text(r, 0, m->Text.c_str());
        r.s[1] = place.frame;
        r.s[2] = place.channel;
        in.info(kInfoPropertyId, r);
        // Slot 1 coming back as 0 means the name is not a property. The first call has overwritten
        // the record, so name and place are filled in again before asking for a method. A name
        // that is both resolves to the property, and one that is neither raises.
        if (r.s[1] == 0) {
          set_record_text(r, 0, m->Text.c_str());
          r.s[1] = place.frame;
          r.s[2] = place.channel;
          in.info(kInfoMethodId, r);
          if (r.s[1] == 0) raise_run_error(interp::kErrIllegalProp);
        }
        id = r.s[0];
        // Rewrites the node for good: as a Property it takes the branch below on later runs and
        // returns Code with no host call and no look at the place. A method's id is also kept
        // under the Property kind, which makes no difference here because both kinds are read
        // alike.
        if (in.keep_alias) {
          if (in.code) drop_decoded(*in.code);
          m->Kind = NodeKind::Property;
          m->RunTimeAlias = true;
          m->Code = id;
        }
        // Calling places are stored too, with Value 0. `member_id` will not reuse that id, but
        // `watch_property` reads Code straight from the node.
        if (place.source != PlaceSource::Score) {
          m->Code = id;
          m->Value = place.number;
        }
      }
    } else if (m->Kind == NodeKind::Property || m->Kind == NodeKind::Method) {
      id = m->Code;
    } else {
      raise_other_error("Invalid code list");
    }
    in.last_token = m;
    in.advance();
    return id;
  }

  void get_property(const MemberPlace& place, std::int32_t id, TValue& result) {
    if (!host().getprop) TInterpret::raise_not_assigned();
    platform::Variant v;
    // Uses `in.movie` and `in.score` as they stand, so it must run while those of the referenced
    // member are still in force. The host reports success with exactly 1; any other answer raises
    // the error it left in `host_error`.
    if (host().getprop(in.movie, in.score, place.frame, place.channel, id, &v.get(),
                       &in.host_error) != 1)
      in.raise_host_error();
    interp::variant_to_value(v.get(), result);
  }

  void member_itself(const MemberPlace& place, TValue& result) {
    InfoRecord r{};
    r.s[0] = place.frame;
    r.s[1] = place.channel;
    in.info(kInfoMemberAt, r);
    // A reference with no member name has the member's handle as its value. Numbers are held as
    // doubles, which represent every 32-bit handle exactly.
    result.kind = ValueKind::Object;
    result.number = r.s[2];
  }
};

// ---------------------------------------------------------------------------
// Cast members

void TInterpret::member_statement() {
  PlaceGuard guard(*this);
  MemberAccess access{*this};
  MemberPlace place;
  // Has to be read before `address`, which moves the current token past the variable.
  bool object_var = at(NodeKind::LocalObjVar) || at(NodeKind::GlobalObjVar);
  access.address(place);
  advance();  // over Dot
  std::int32_t id = access.member_id(place);
  // Kept in locals because the fields are switched back to the run's own values while the right
  // side or the arguments are evaluated. The host call at the end still needs the member's.
  std::int32_t member_movie = movie, member_score = score;
  HostFunctions& host = lib_.engine.host;
  if (at(NodeKind::Assign)) {
    advance();
    // The value is computed in the run's own movie and score.
    movie = guard.movie();
    score = guard.score();
    TValue e;
    simple_expression(e);
    OutVariant v;
    char one_char[2];
    // When the value yields no property variant, the statement ends quietly without a host call.
    // The right side has been evaluated by then, with whatever effects it had.
    if (!property_variant(e, v, one_char)) return;
    if (!host.setprop) raise_not_assigned();
    if (host.setprop(member_movie, member_score, place.frame, place.channel, id, v.get(),
                     &host_error) != 1)
      raise_host_error();
    return;
  }
  advance();  // over LParen
  // Arguments of a call through an object variable are evaluated in the member's own movie and
  // score, those of the other forms in the run's. An assigned value, by contrast, is computed in
  // the run's for every form.
  if (!object_var) {
    movie = guard.movie();
    score = guard.score();
  }
  if (!at(NodeKind::RParen)) {
    for (;;) {
      TValue a;
      simple_expression(a);
      a.ref = nullptr;
      // `callmethod` has no parameter for arguments, so they are left on `object` beforehand, in
      // source order. The reference is cleared first, so that what is pushed is a value and no
      // longer tied to a variable.
      interp::push_value(*object, std::move(a));
      if (!at(NodeKind::Comma)) break;
      advance();
    }
  }
  advance();  // over RParen
  if (!host.callmethod) raise_not_assigned();
  if (host.callmethod(member_movie, member_score, place.frame, place.channel, id, &host_error) != 1)
    raise_host_error();
}

void TInterpret::member_operand(TValue& result) {
  PlaceGuard guard(*this);
  MemberAccess access{*this};
  // The score form is handled here and not by `address`, because in an operand the `!` may be
  // followed by a cast object's name as well as by a bracketed place. `address` accepts only the
  // latter.
  if (at(NodeKind::ScoreRef)) {
    access.score_reference();
    if (at(NodeKind::CastObject)) {
      cast_object_operand(result, true);
      return;
    }
    if (!at(NodeKind::CastRef)) raise_damaged();
    MemberPlace place;
    access.position(place);
    place.source = PlaceSource::Score;
    if (!at(NodeKind::Dot)) {
      access.member_itself(place, result);
      return;
    }
    advance();
    std::int32_t id = access.member_id(place);
    access.get_property(place, id, result);
    return;
  }
  MemberPlace place;
  access.address(place);
  if (!at(NodeKind::Dot)) {
    access.member_itself(place, result);
    return;
  }
  advance();
  std::int32_t id = access.member_id(place);
  access.get_property(place, id, result);
}

void TInterpret::cast_object_operand(TValue& result, bool after_score) {
  TokenTypeEdit* n = cur_;
  std::int32_t handle = n->Code;
  if (handle == 0) {
    // "me" is never cached on the node: the same code can run for different owners, and a stored
    // handle would stick to the first. After a score reference "me" is looked up like any other
    // name.
    if (!after_score && same_name_ci(n->Text, "me")) {
      handle = code ? code->Owner : 0;
    } else {
      InfoRecord r{};
      set_record_text(r, 0, n->Text.c_str());
      r.s[1] = 0;
      info(kInfoCastMember, r);
      handle = r.s[1];
      // Raised before the store, so only a handle that was found is cached.
      if (handle == 0) raise_run_error(interp::kErrInvalidCastMemberName);
      n->Code = handle;
    }
  }
  result.kind = ValueKind::Object;
  result.number = handle;
  last_token = n;
  advance();
}

// ---------------------------------------------------------------------------
// The watch form

namespace {

// Reports false where the normal path would raise. It never asks the host for an id but uses the
// one already on the node, and it keeps the host's error in a local so that the run's `host_error`
// is left alone.
bool watch_property(TInterpret& in, const MemberPlace& place, TValue& v) {
  if (!in.at(NodeKind::Dot)) return false;
  in.advance();
  TokenTypeEdit* m = in.current();
  if (!m || (m->Kind != NodeKind::Property && m->Kind != NodeKind::Method &&
             m->Kind != NodeKind::ObjMember))
    return false;
  HostFunctions& host = in.library().engine.host;
  if (!host.getprop) return false;
  platform::Variant value;
  std::int32_t err = 0;
  if (host.getprop(in.movie, in.score, place.frame, place.channel, m->Code, &value.get(), &err) != 1)
    return false;
  const VARIANT& x = value.get();
  // Only plain numbers, booleans and strings can be shown. Objects, arrays, dates and empty values
  // give false with `v` unchanged.
  switch (x.vt) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI1:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case interp::kVarString8: interp::variant_to_value(x, v); break;
    default: return false;
  }
  in.last_token = m;
  in.advance();
  return true;
}

}  // namespace

// Reads one operand without calling routines or methods and without evaluating operators. It may
// return false after the current token has already moved, so a caller must not carry on from
// there.
bool TInterpret::watch_operand(TValue& v) {
  TokenTypeEdit* n = cur_;
  if (!n) return false;
  // An index can itself be an indexed variable, as in `a[b[c[1]]]`, and each level calls this
  // method again.
  DepthGuard guard(depth_);
  switch (n->Kind) {
    case NodeKind::Ident:
    case NodeKind::GlobalVar: {
      bool global = n->Kind == NodeKind::GlobalVar;
      last_token = n;
      advance();
      if (at(NodeKind::LBracket)) {
        advance();
        TValue s;
        // The index must be a number or a variable. `a[i]` passes; `a[i+1]` fails at the check for
        // the closing bracket, because only `i` is taken.
        if (!at(NodeKind::Number) && !at(NodeKind::Ident) && !at(NodeKind::GlobalVar)) return false;
        if (!watch_operand(s)) return false;
        if (!at(NodeKind::RBracket)) return false;
        last_token = cur_;
        advance();
        load(v, n->Code, global, interp::truncate_to_int64(s.number));
      } else {
        load(v, n->Code, global);
      }
      return true;
    }
    case NodeKind::Number:
      interp::set_number_literal(v, n->Value);
      last_token = n;
      advance();
      return true;
    case NodeKind::StringLit:
      v.kind = ValueKind::String;
      v.text.assign(n->Text);
      last_token = n;
      advance();
      return true;
    case NodeKind::CastRef: {
      MemberPlace place;
      advance();
      if (!at(NodeKind::LBracket)) return false;
      advance();
      TValue f, c;
      // Frame and channel must be number literals, so `[3,5].x` can be watched and `[f,5].x`
      // cannot. The recursive calls merely read the literal and step over it.
      if (!at(NodeKind::Number) || !watch_operand(f) || !at(NodeKind::Comma)) return false;
      advance();
      if (!at(NodeKind::Number) || !watch_operand(c) || !at(NodeKind::RBracket)) return false;
      advance();
      place.frame = interp::truncate_to_int32(f.number);
      place.channel = interp::truncate_to_int32(c.number);
      return watch_property(*this, place, v);
    }
    case NodeKind::KwCallingCast: {
      MemberPlace place;
      InfoRecord r{};
      r.s[0] = code ? code->Owner : 0;
      // The same request as `kInfoMemberPlace`: the owner's handle goes in slot 0, frame and
      // channel come back in slots 1 and 2.
      info(10081, r);
      place.frame = r.s[1];
      place.channel = r.s[2];
      advance();
      return watch_property(*this, place, v);
    }
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Automation objects

namespace {

constexpr LCID kDefaultLocale = 0x800;
constexpr WORD kDispatchMethod = 1;
constexpr WORD kDispatchPropertyGet = 2;
constexpr WORD kDispatchPropertyPut = 4;
// Automation requires the new value in a property put to be passed as a named argument under this
// id.
constexpr DISPID kDispidPropertyPut = -3;
constexpr std::size_t kMaxOleArguments = 65536;

const IID kNullIid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID kDispatchIid = {0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Null means there is no fixed text, and `raise_status` then falls back on the host's error
// number. 0x80020009 is absent because its message comes from the called object.
const char* status_message(HRESULT hr) {
  switch (static_cast<std::uint32_t>(hr)) {
    case 0x80020001u: return "Unknown interface";
    case 0x80020003u: return "Member (method or property) not found";
    case 0x80020004u: return "Parameter not found";
    case 0x80020005u: return "Type mismatch";
    case 0x80020006u: return "Unknown name";
    case 0x80020007u: return "No named arguments";
    case 0x80020008u: return "Bad var type";
    case 0x8002000Au: return "Overflow";
    case 0x8002000Bu: return "Bad index";
    case 0x8002000Cu: return "Unknown LCID";
    case 0x8002000Du: return "Array is locked";
    case 0x8002000Eu: return "Bad parameter count (Invalid number of parameters)";
    case 0x8002000Fu: return "Parameter not optional";
    case 0x80020010u: return "Bad callee";
    case 0x80020011u: return "Not a collection";
    case 0x8007000Eu: return "Out of memory";
    default: return nullptr;
  }
}

// A dispatch interface held for the length of one access.
class DispatchRef {
 public:
  // Each non-null `d_` owes exactly one Release. A pointer taken from the variant is borrowed and
  // needs AddRef, while QueryInterface hands over a reference already counted. A variant with no
  // dispatch interface leaves `d_` null, which the caller must test.
  explicit DispatchRef(const VARIANT& v) {
    const VARIANT* x = &v;
    if (x->vt == (VT_VARIANT | VT_BYREF) && x->pvarVal) x = x->pvarVal;
    if (x->vt == VT_DISPATCH) {
      d_ = x->pdispVal;
      if (d_) d_->AddRef();
    } else if (x->vt == (VT_DISPATCH | VT_BYREF) && x->ppdispVal) {
      d_ = *x->ppdispVal;
      if (d_) d_->AddRef();
    } else if ((x->vt == VT_UNKNOWN && x->punkVal) ||
               (x->vt == (VT_UNKNOWN | VT_BYREF) && x->ppunkVal && *x->ppunkVal)) {
      IUnknown* u = x->vt == VT_UNKNOWN ? x->punkVal : *x->ppunkVal;
      void* p = nullptr;
      if (u->QueryInterface(kDispatchIid, &p) == S_OK) d_ = static_cast<IDispatch*>(p);
    }
  }
  ~DispatchRef() {
    if (d_) d_->Release();
  }
  DispatchRef(const DispatchRef&) = delete;
  DispatchRef& operator=(const DispatchRef&) = delete;
  IDispatch* get() const { return d_; }

 private:
  IDispatch* d_ = nullptr;
};

// Variants that free themselves (argument blocks, results).
struct VariantBlock {
  std::vector<VARIANT> items;
  // Items start out initialised, so a block can be cleared even if an error interrupts filling it.
  // The data pointer goes into DISPPARAMS, so the vector must not be resized.
  explicit VariantBlock(std::size_t n) : items(n) {
    for (VARIANT& v : items) platform::variant_init(&v);
  }
  ~VariantBlock() {
    for (VARIANT& v : items) platform::variant_clear(&v);
  }
  VariantBlock(const VariantBlock&) = delete;
  VariantBlock& operator=(const VariantBlock&) = delete;
};

// Under Automation rules the strings a callee puts into EXCEPINFO belong to the caller.
// `raise_status` copies what it needs before throwing, so freeing them during unwinding is in
// order.
struct ExceptionInfo {
  EXCEPINFO info{};
  ~ExceptionInfo() {
    platform::sys_free_string(info.bstrSource);
    platform::sys_free_string(info.bstrDescription);
    platform::sys_free_string(info.bstrHelpFile);
  }
};

void set_wide(VARIANT& out, std::string_view text) {
  BSTR s = interp::widen_to_bstr(text);
  // A null BSTR is a valid empty string, so null means failed allocation only when there was text
  // to convert. `out` is not touched before this check.
  if (!s && !text.empty()) throw std::bad_alloc();
  out.vt = VT_BSTR;
  out.bstrVal = s;
}

// Integer and Object values cross as a 32-bit integer, Real as a double.
bool number_variant(const TValue& a, VARIANT& out) {
  switch (a.kind) {
    case ValueKind::Integer:
    case ValueKind::Object:
      out.vt = VT_I4;
      out.lVal = interp::truncate_to_int32(a.number);
      return true;
    case ValueKind::Real:
      out.vt = VT_R8;
      out.dblVal = a.number;
      return true;
    default: return false;
  }
}

// A method argument.
void argument_variant(const TValue& a, VARIANT& out) {
  // A kind not handled below leaves `out` as VariantBlock initialised it, so the argument still
  // occupies its position in the call.
  if (number_variant(a, out)) return;
  switch (a.kind) {
    case ValueKind::Char:
    case ValueKind::String: set_wide(out, a.text.view()); break;
    case ValueKind::OleObject: platform::variant_copy(&out, &a.variant.get()); break;
    case ValueKind::WideString:
      // A real BSTR is copied as it is, which keeps characters that the narrow text could not
      // hold.
      if (a.variant.type() == VT_BSTR)
        platform::variant_copy(&out, &a.variant.get());
      else
        set_wide(out, a.text.view());
      break;
    default: break;
  }
}

// The one argument of a property put.
void put_variant(const TValue& a, VARIANT& out) {
  if (number_variant(a, out)) return;
  switch (a.kind) {
    case ValueKind::Char: set_wide(out, a.text.view().substr(0, 1)); break;
    case ValueKind::String: set_wide(out, a.text.view()); break;
    case ValueKind::OleObject:
    case ValueKind::WideString: {
      const VARIANT& v = a.variant.get();
      VARTYPE t = v.vt;
      // Only these types are passed on unchanged, along with arrays of any element type. An 8-bit
      // string is widened, with a null pointer counting as empty text; any other type leaves `out`
      // as it was initialised.
      if (t == VT_I2 || t == VT_I4 || t == VT_R4 || t == VT_R8 || t == VT_BOOL || t == VT_UI1 ||
          t == VT_BSTR || t == VT_DISPATCH || t == VT_VARIANT || t == VT_UNKNOWN ||
          (t & VT_ARRAY))
        platform::variant_copy(&out, &v);
      else if (t == interp::kVarString8)
        set_wide(out, v.byref ? static_cast<const char*>(v.byref) : "");
      break;
    }
    default: break;
  }
}

}  // namespace

namespace {

// The callee's own exception takes precedence and carries its code and description; `ei` is null
// when the name lookup failed, giving code 0 and no text. Otherwise a known status is raised with
// its text, for example 0x80020006 as "Unknown name", and the rest use `host_error`.
[[noreturn]] void raise_status(HRESULT hr, const EXCEPINFO* ei, std::int32_t host_error) {
  if (static_cast<std::uint32_t>(hr) == 0x80020009u) {
    std::string message;
    std::int32_t code = 0;
    if (ei) {
      if (ei->bstrDescription) message = interp::narrow_bstr(ei->bstrDescription).c_str();
      code = ei->wCode;
    }
    throw E_RunTimeError(code, message);
  }
  if (const char* m = status_message(hr)) throw E_RunTimeError(hr, m);
  throw E_RunTimeError(host_error, "ERROR");
}

}  // namespace

// obj.name, obj.name(args) and obj.name := e. The current token is the
// LocalOleVar or GlobalOleVar node; `result` is null for a statement.
static void ole_access(TInterpret& in, TValue* result) {
  TokenTypeEdit* n = in.current();
  bool global = n->Kind == NodeKind::GlobalOleVar;
  in.last_token = n;
  in.advance();
  std::int64_t index;
  TValue var;
  if (in.subscript(index))
    in.load(var, n->Code, global, index);
  else
    in.load(var, n->Code, global);
  if (!in.at(NodeKind::Dot)) raise_other_error("Invalid code list");
  in.advance();
  TokenTypeEdit* m = in.current();
  if (!m || m->Kind != NodeKind::ObjMember) raise_other_error("Invalid code list");
  in.last_token = m;
  in.advance();

  // Only a statement can be a put. A statement with neither `:=` nor `(` becomes a property get
  // whose answer is dropped.
  bool put = !result && in.at(NodeKind::Assign);
  bool method = in.at(NodeKind::LParen);
  WORD flags = put ? kDispatchPropertyPut : (method ? kDispatchMethod : kDispatchPropertyGet);

  platform::Variant holder(var.variant);
  // Holds a reference of its own, so the object survives even if evaluating an argument assigns
  // something else to the variable.
  DispatchRef object(holder.get());
  if (!object.get()) raise_run_error(interp::kErrInvalidOleObject);

  BSTR name = interp::widen_to_bstr(m->Text);
  if (!name && !m->Text.empty()) throw std::bad_alloc();
  LPOLESTR names[1] = {name};
  DISPID id = 0;
  HRESULT hr;
  // An exception escaping the object is turned into a status, so the name is still freed below and
  // the script sees an ordinary run-time error.
  try {
    hr = object.get()->GetIDsOfNames(kNullIid, names, 1, kDefaultLocale, &id);
  } catch (...) {
    hr = static_cast<HRESULT>(0x80020009u);
  }
  platform::sys_free_string(name);
  if (hr != S_OK) raise_status(hr, nullptr, in.host_error);
  // Id 0 is Automation's default member. It may be read by name but not assigned or called.
  if (flags != kDispatchPropertyGet && id == 0) raise_run_error(interp::kErrInvalidOleMethod);

  // Arguments are evaluated only after the name has been resolved, so an unknown member raises
  // before any of their side effects happen.
  std::vector<TValue> args;
  TValue put_value;
  if (put) {
    in.advance();
    in.simple_expression(put_value);
  } else if (method) {
    in.advance();
    if (!in.at(NodeKind::RParen)) {
      for (;;) {
        if (args.size() == kMaxOleArguments) raise_other_error("Too many arguments");
        args.emplace_back();
        in.simple_expression(args.back());
        if (!in.at(NodeKind::Comma)) break;
        in.advance();
      }
    }
    in.last_token = in.current();
    in.advance();  // over RParen
  }

  std::size_t count = put ? 1 : args.size();
  VariantBlock block(count);
  std::vector<DISPID> named(count);
  if (put) {
    put_variant(put_value, block.items[0]);
    named[0] = kDispidPropertyPut;
  } else {
    // Automation expects positional arguments in reverse. Here they stay in source order because
    // each one is named by its position: `f(10, 20)` sends 10 with id 0 and 20 with id 1. This
    // works only while `cNamedArgs` equals `cArgs`.
    for (std::size_t i = 0; i < count; ++i) {
      argument_variant(args[i], block.items[i]);
      named[i] = static_cast<DISPID>(i);
    }
  }
  DISPPARAMS params{};
  params.rgvarg = count ? block.items.data() : nullptr;
  params.rgdispidNamedArgs = count ? named.data() : nullptr;
  params.cArgs = static_cast<UINT>(count);
  params.cNamedArgs = static_cast<UINT>(count);

  VariantBlock answer(1);
  ExceptionInfo ei;
  UINT arg_error = 0;
  try {
    hr = object.get()->Invoke(id, kNullIid, kDefaultLocale, flags, &params,
                              put ? nullptr : &answer.items[0], &ei.info, &arg_error);
  } catch (...) {
    hr = static_cast<HRESULT>(0x80020009u);
  }
  // Anything but S_OK counts as failure, including other success codes. The answer is converted
  // only after this test and before `answer` is cleared on return.
  if (hr != S_OK) raise_status(hr, &ei.info, in.host_error);
  if (result) interp::variant_to_value(answer.items[0], *result);
}

void TInterpret::ole_statement() { ole_access(*this, nullptr); }

void TInterpret::ole_operand(TValue& result) { ole_access(*this, &result); }

}  // namespace zenprs::engine
