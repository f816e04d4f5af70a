/*
 * Stands in for the host player while scripts run in this process: the constructor hooks callbacks
 * into the library and the destructor takes them out again. Host calls arrive at the free
 * functions handed out by resolve, and info requests arrive at answer by way of the static info
 * function. Both find the instance through one file-wide pointer, which is why a second host is
 * refused. What happened is recorded in a shared log in order of arrival, while property values
 * live in a map beside the model, which itself is just read here.
 */
#include "ref_host.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/engine_state.h"
#include "engine/info_text.h"
#include "engine/run.h"
#include "interp/host_values.h"
#include "interp/interp_state.h"
#include "zenkrn_hooks.h"

namespace zenhost {

using zenprs::InfoRecord;
namespace engine = zenprs::engine;
namespace interp = zenprs::interp;

namespace {

// The callbacks are plain functions without a context argument, so this pointer is their way to
// the instance. The constructor sets it and the destructor clears it; while it is null the host
// functions return 0.
RefHost* the_host = nullptr;

// Fifteen significant digits hide binary rounding: 0.1 prints as "0.1" and 2.0 as "2". A float is
// widened first, so 0.1f shows as 0.100000001490116.
std::string number_text(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

// Fails the host call when the test asked for failures.
bool failing(std::int32_t* err) {
  // Callers test this before they log or change state, so a forced failure leaves no trace in the
  // log or the values. The code is reported through err when the caller gave one.
  if (the_host && the_host->fail_code) {
    if (err) *err = the_host->fail_code;
    return true;
  }
  return false;
}

const MemberDef* member_at(RefHost& h, std::int32_t score, std::int32_t frame, std::int32_t channel) {
  return h.model().member_at(score, frame, channel);
}

// With stay set, the frame argument is ignored and the current frame kept, but the call is still
// logged and succeeds.
std::int32_t HOSTCALL host_goto(std::int32_t movie, std::int32_t score, std::int32_t frame,
                                std::int32_t stay, std::int32_t* err) {
  if (!the_host || failing(err)) return 0;
  the_host->log.push_back(stay ? "stay" : "goto " + std::to_string(frame));
  if (!stay) the_host->frame = frame;
  return 1;
}

// The place is resolved to a member, and the value is stored under that member's handle, not under
// frame and channel. The id is not checked against the member's property list.
std::int32_t HOSTCALL host_setprop(std::int32_t movie, std::int32_t score, std::int32_t frame,
                                   std::int32_t channel, std::int32_t id, VARIANT value,
                                   std::int32_t* err) {
  if (!the_host || failing(err)) return 0;
  const MemberDef* m = member_at(*the_host, score, frame, channel);
  std::string who = m ? m->name : ("[" + std::to_string(frame) + "," + std::to_string(channel) + "]");
  // Logged before the member check, so an attempt on an empty place shows too, by its position:
  // "[3,2].5 = 7".
  the_host->log.push_back("setprop " + who + "." + std::to_string(id) + " = " + variant_text(value));
  if (!m) {
    if (err) *err = 77;
    return 0;
  }
  the_host->set_value(m->handle, id, value);
  return 1;
}

// A value set earlier wins; otherwise the answer is the zero of the property's declared type. An
// empty place fails with 77, as in host_setprop.
std::int32_t HOSTCALL host_getprop(std::int32_t movie, std::int32_t score, std::int32_t frame,
                                   std::int32_t channel, std::int32_t id, VARIANT* value,
                                   std::int32_t* err) {
  if (!the_host || failing(err) || !value) return 0;
  const MemberDef* m = member_at(*the_host, score, frame, channel);
  if (!m) {
    if (err) *err = 77;
    return 0;
  }
  // Releases what the caller's variant held before it is overwritten, so it must be a valid
  // variant on entry.
  platform::variant_clear(value);
  platform::variant_init(value);
  if (const VARIANT* v = the_host->value(m->handle, id)) {
    platform::variant_copy(value, v);
    return 1;
  }
  // An id the member does not list keeps this default and reads as integer 0.
  std::int32_t vt = VT_I4;
  for (const PropertyDef& p : m->properties)
    if (p.id == id) vt = p.vartype;
  // Both real types answer as a double, and types 8 and 256 as an empty string. Everything else
  // gives integer 0, so type 11 reads as a VT_I4 zero.
  switch (vt) {
    case VT_R4:
    case VT_R8: value->vt = VT_R8; value->dblVal = 0; break;
    case VT_BSTR:
    case 0x100: value->vt = VT_BSTR; value->bstrVal = platform::sys_alloc_string_len(nullptr, 0); break;
    default: value->vt = VT_I4; value->lVal = 0; break;
  }
  return 1;
}

// The method's parameter letters decide how many arguments are popped. With no member at the
// place, or an id the member lacks, the count stays 0: nothing is popped, and the call is still
// logged and reported as done.
std::int32_t HOSTCALL host_callmethod(std::int32_t movie, std::int32_t score, std::int32_t frame,
                                      std::int32_t channel, std::int32_t id, std::int32_t* err) {
  if (!the_host || failing(err)) return 0;
  RefHost& h = *the_host;
  MethodCall call{movie, score, frame, channel, id, {}, {}};
  const MemberDef* m = member_at(h, score, frame, channel);
  std::size_t count = 0;
  if (m) {
    for (const MethodDef& d : m->methods)
      if (d.id == id) {
        call.name = d.name;
        count = d.letters.size();
      }
  }
  // The arguments are on the stack, last on top.
  for (std::size_t i = 0; i < count; ++i) {
    VARIANT v;
    platform::variant_init(&v);
    h.pop(movie, &v);
    // The last argument comes off first, so inserting at the front restores the written order: for
    // (1, 2) the list goes from [2] to [1, 2]. The text is a copy, which lets the variant be
    // cleared right after.
    call.args.insert(call.args.begin(), variant_text(v));
    platform::variant_clear(&v);
  }
  // A method without a known name is logged by its number, as in "callmethod 12()".
  std::string line = "callmethod " + (call.name.empty() ? std::to_string(id) : call.name) + "(";
  for (std::size_t i = 0; i < call.args.size(); ++i) line += (i ? ", " : "") + call.args[i];
  h.log.push_back(line + ")");
  // Recorded before on_method runs, so calls made by a nested script come later in both the log
  // and the list.
  h.calls.push_back(call);
  if (h.on_method) h.on_method(h, h.calls.back());
  return 1;
}

std::int32_t HOSTCALL host_refresh(std::int32_t, std::int32_t, std::int32_t* err) {
  if (!the_host || failing(err)) return 0;
  ++the_host->refreshes;
  the_host->log.push_back("refresh");
  return 1;
}

// Reports the frame last set by host_goto, or the starting frame if none was. Unlike the calls
// that act, this query is not logged.
std::int32_t HOSTCALL host_thisframe(std::int32_t, std::int32_t, std::int32_t* frame,
                                     std::int32_t* err) {
  if (!the_host || failing(err)) return 0;
  if (frame) *frame = the_host->frame;
  return 1;
}

// Nothing is loaded; the request is just logged, with null names written as empty text.
std::int32_t HOSTCALL host_loadscore(std::int32_t, const char* name, const char* replace,
                                     std::int32_t bar, std::int32_t* err) {
  if (!the_host || failing(err)) return 0;
  the_host->log.push_back(std::string("loadscore ") + (name ? name : "") + " " +
                          (replace ? replace : "") + " " + std::to_string(bar));
  return 1;
}

std::int32_t HOSTCALL host_loadmovie(std::int32_t, const char* name, std::int32_t* err) {
  if (!the_host || failing(err)) return 0;
  the_host->log.push_back(std::string("loadmovie ") + (name ? name : ""));
  return 1;
}

std::int32_t HOSTCALL host_sendmessage(std::int32_t, std::int32_t number, const char* text,
                                       std::int32_t* err) {
  if (!the_host || failing(err)) return 0;
  the_host->log.push_back("sendmessage " + std::to_string(number) + " " + (text ? text : ""));
  return 1;
}

// A return of 0 means no score has that name. There is no err parameter to tell more.
std::int32_t HOSTCALL host_getscorehandle(std::int32_t, const char* name) {
  if (!the_host || !name) return 0;
  const ScoreDef* s = the_host->model().score_by_name(name);
  return s ? s->handle : 0;
}

std::int32_t HOSTCALL host_msggetinfo(std::int32_t, std::int32_t, std::int32_t item,
                                      std::int32_t* value, std::int32_t* err) {
  if (!the_host || failing(err)) return 0;
  // Items 1 to 7 index msg_info directly, leaving element 0 unused here. An item outside that
  // range yields 0 and still counts as success.
  if (value) *value = item >= 1 && item <= 7 ? the_host->msg_info[item] : 0;
  return 1;
}

std::int32_t HOSTCALL host_command(std::int32_t, const char** text, std::int32_t* err) {
  if (!the_host || failing(err)) return 0;
  // Hands out the string's own buffer, so the pointer holds until command_text changes or the host
  // is destroyed.
  if (text) *text = the_host->command_text.c_str();
  return 1;
}

}  // namespace

std::string variant_text(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: return "<empty>";
    case VT_I2: return std::to_string(v.iVal);
    case VT_I4: return std::to_string(v.lVal);
    case VT_UI1: return std::to_string(v.bVal);
    case VT_BOOL: return std::to_string(v.boolVal);
    case VT_R4: return number_text(v.fltVal);
    case VT_R8: return number_text(v.dblVal);
    // The narrowed text is a temporary; it is copied into the result before the expression ends.
    case VT_BSTR: return std::string(interp::narrow_bstr(v.bstrVal).view());
    // This type carries a pointer to 8-bit text in byref; null reads as empty.
    case interp::kVarString8: return v.byref ? static_cast<const char*>(v.byref) : "";
    default: return "<" + std::to_string(v.vt) + ">";
  }
}

RefHost* RefHost::active() { return the_host; }

RefHost::RefHost(zenprs::Library& l, MovieModel m) : lib(l), compile_host(l.compiler, std::move(m)) {
  // Thrown before the library has been touched, so the host already active keeps working.
  if (the_host) throw std::logic_error("one reference host at a time");
  the_host = this;
  // The previous callback and, below, the kernel hooks are saved before they are replaced, because
  // the destructor puts them back.
  saved_info_ = lib.interp.info_callback;
  lib.interp.set_info_callback(&RefHost::info);
  saved_kernel_ = lib.builtins.kernel;
  zenprs::kernel_link::install_bases(lib.builtins.kernel);
  zenprs::kernel_link::install_display(lib.builtins.kernel);
  // The library's function table is filled by asking resolve for addresses by name.
  engine::assign_host_functions(lib.engine.host, &RefHost::resolve);
  // Captures this, which holds because the class cannot be copied. A test may replace pop to take
  // arguments from elsewhere.
  pop = [this](std::int32_t mv, VARIANT* out) { interp::pop_host_value(lib.interp, mv, *out); };
}

// The callbacks are detached before the interpret objects are erased, so a request made meanwhile
// does not reach a half-dismantled host. The function table goes back to an empty one, not to an
// earlier state.
RefHost::~RefHost() {
  lib.engine.host = engine::HostFunctions{};
  lib.interp.set_info_callback(saved_info_);
  lib.builtins.kernel = saved_kernel_;
  for (auto& [mv, object] : objects_) interp::erase_interpret_object(object);
  the_host = nullptr;
}

// Withheld movies are checked first, so withholding works even after the object was made.
// Otherwise each movie number gets one object on first request and the same pointer from then on;
// the map owns it until the destructor.
interp::TInterpretObject* RefHost::interpret_object(std::int32_t mv) {
  for (std::int32_t w : withheld_)
    if (w == mv) return nullptr;
  auto it = objects_.find(mv);
  if (it != objects_.end()) return it->second;
  auto* object = new interp::TInterpretObject();
  objects_[mv] = object;
  return object;
}

// Stores a copy of its own, so the caller keeps ownership of v. An earlier value under the same
// member and id is replaced.
void RefHost::set_value(std::int32_t member, std::int32_t id, const VARIANT& v) {
  platform::Variant copy;
  if (v.vt == interp::kVarString8) {
    // The library's 8-bit text lives only for the call: keep it as a wide string.
    const char* t = v.byref ? static_cast<const char*>(v.byref) : "";
    BSTR s = interp::widen_to_bstr(t);
    copy.get().vt = VT_BSTR;
    copy.get().bstrVal = s;
  } else {
    copy.assign(v);
  }
  values[{member, id}] = std::move(copy);
}

// Null means never set, which is not the same as zero: host_getprop then picks the type's zero,
// while value_text says "<unset>".
const VARIANT* RefHost::value(std::int32_t member, std::int32_t id) const {
  auto it = values.find({member, id});
  return it == values.end() ? nullptr : &it->second.get();
}

std::string RefHost::value_text(std::int32_t member, std::int32_t id) const {
  const VARIANT* v = value(member, id);
  return v ? variant_text(*v) : "<unset>";
}

zenprs::CompileOutcome RefHost::compile(zenprs::CodeObject& code, std::int32_t score, bool globals) {
  lib.interp.set_last_score(score);
  return zenprs::compile_code(lib.compiler, code, compile_host.params(score, globals));
}

// result_code goes both ways: its value enters the request, and what the run leaves there is
// copied back whatever the return value.
std::int32_t RefHost::run(zenprs::CodeObject* code, std::int32_t score, bool reset,
                          std::int32_t& result_code) {
  engine::InterpretRequest r{code, reset ? 1 : 0, movie(), score, result_code};
  std::int32_t result = engine::interpret(lib, r);
  result_code = r.result_code;
  return result;
}

// Names match exactly, case included, and an unknown or null name gives null. The casts drop the
// signatures, so an entry's function must have the parameters the library calls that name with.
void* HOSTCALL RefHost::resolve(const char* name) {
  static const std::pair<const char*, void*> table[] = {
      {"goto", reinterpret_cast<void*>(&host_goto)},
      {"setprop", reinterpret_cast<void*>(&host_setprop)},
      {"getprop", reinterpret_cast<void*>(&host_getprop)},
      {"callmethod", reinterpret_cast<void*>(&host_callmethod)},
      {"refresh", reinterpret_cast<void*>(&host_refresh)},
      {"thisframe", reinterpret_cast<void*>(&host_thisframe)},
      {"loadscore", reinterpret_cast<void*>(&host_loadscore)},
      {"loadmovie", reinterpret_cast<void*>(&host_loadmovie)},
      {"sendmessage", reinterpret_cast<void*>(&host_sendmessage)},
      {"getscorehandle", reinterpret_cast<void*>(&host_getscorehandle)},
      {"msggetinfo", reinterpret_cast<void*>(&host_msggetinfo)},
      {"command", reinterpret_cast<void*>(&host_command)},
  };
  if (!name) return nullptr;
  for (const auto& [n, f] : table)
    if (std::strcmp(n, name) == 0) return f;
  return nullptr;
}

void HOSTCALL RefHost::info(std::int32_t movie, std::int32_t score, std::int32_t code,
                            InfoRecord* record) {
  if (!the_host || !record) return;
  the_host->answer(movie, score, code, *record);
}

// Requests and answers share the record's slots, so an answer may overwrite its own input. Each
// case decides which slots it fills; the rest keep what the caller put there.
void RefHost::answer(std::int32_t mv, std::int32_t score, std::int32_t code, InfoRecord& r) {
  // Only these requests carry a name in slot 0; the others carry numbers.
  bool named = code == zenprs::kInfoCastFrameChannel || code == zenprs::kInfoCastMember ||
               code == zenprs::kInfoScoreByName || code == zenprs::kInfoPropertyId ||
               code == zenprs::kInfoMethodId || code == 10088 || code == 10123;
  const char* name = named ? engine::record_text(r, 0) : nullptr;
  // Copied before the switch, since some cases write their answer into slot 0, where the name came
  // from.
  std::string n = name ? name : "";
  switch (code) {
    case zenprs::kInfoInterpretObject:
      interp::set_record_pointer(r, 0, interpret_object(mv));
      return;
    case zenprs::kInfoGlobalTable:
      // Passed on to the compile side, which keeps the global tables, so compiling and running see
      // the same globals.
      CompileHost::info_callback(mv, score, code, &r);
      return;
    case zenprs::kInfoBaseFile:
    case 10085:
    case 10086:
    case 10139: {
      const std::string& text = code == zenprs::kInfoBaseFile ? locations.base_file
                                : code == 10085             ? locations.program_file
                                : code == 10086             ? locations.movie_file
                                                            : locations.full_movie_name;
      const char* answer = text.empty() ? nullptr : text.c_str();
      // In pointer form the caller gets the address of the string held in locations, so that
      // string must not change while the address is in use.
      if (locations.as_pointers)
        interp::set_record_pointer(r, 0, answer);
      else
        engine::set_record_text(r, 0, answer);
      return;
    }
    case zenprs::kInfoOutermostRunEnded:
      ++outermost_ended;
      return;
    case zenprs::kInfoCastFrameChannel: {
      const MemberDef* m = model().member(score, n);
      r.s[1] = m ? m->frame : 0;
      r.s[2] = m ? m->channel : 0;
      return;
    }
    case zenprs::kInfoCastMember: {
      const MemberDef* m = model().member(score, n);
      log.push_back("cast member " + n);
      r.s[1] = m ? m->handle : 0;
      return;
    }
    // Slot 0 is the found flag and slot 1 the handle, the reverse of the property and method
    // answers below.
    case zenprs::kInfoScoreByName: {
      const ScoreDef* s = model().score_by_name(n);
      r.s[0] = s ? 1 : 0;
      r.s[1] = s ? s->handle : 0;
      return;
    }
    case zenprs::kInfoPropertyId:
    case zenprs::kInfoMethodId: {
      // Slots 1 and 2 bring in the frame and channel; slot 1 is later overwritten with the found
      // flag.
      const MemberDef* m = member_at(*this, score, r.s[1], r.s[2]);
      if (!m) {
        // No member at that place (an object variable holding 0): the name
        // still means what it means on any member that has it.
        for (const ScoreDef& s : model().scores)
          for (const MemberDef& x : s.members)
            if ((code == zenprs::kInfoPropertyId ? x.property(n) != nullptr : x.method(n) != nullptr) && !m)
              m = &x;
      }
      // A member found at the place is final: if it lacks the name, id stays 0 and no other member
      // is tried.
      std::int32_t id = 0;
      if (m) {
        if (code == zenprs::kInfoPropertyId) {
          if (const PropertyDef* p = m->property(n)) id = p->id;
        } else if (const MethodDef* d = m->method(n)) {
          id = d->id;
        }
      }
      log.push_back((code == zenprs::kInfoPropertyId ? "resolve property " : "resolve method ") + n);
      // Id 0 doubles as "not found"; slot 0 is then left as it came. A property with id 5 answers
      // slot 0 = 5 and slot 1 = 1.
      r.s[1] = id ? 1 : 0;
      if (id) r.s[0] = id;
      return;
    }
    case 10081: {  // member -> frame, channel
      const MemberDef* m = model().member_by_handle(r.s[0]);
      r.s[1] = m ? m->frame : 0;
      r.s[2] = m ? m->channel : 0;
      return;
    }
    case 10109:  // member -> movie
      r.s[1] = model().member_by_handle(r.s[0]) ? movie() : 0;
      return;
    case 10110: {  // member -> score
      // Stands as the answer for an unknown handle. The loop does not stop at a match, so it
      // relies on member handles being unique across scores.
      r.s[1] = 0;
      for (const ScoreDef& s : model().scores)
        for (const MemberDef& m : s.members)
          if (m.handle == r.s[0]) r.s[1] = s.handle;
      return;
    }
    case 10113: {  // frame, channel -> member
      // The place comes in slots 0 and 1, one lower than in the property request, and the score
      // comes from the callback's argument.
      const MemberDef* m = member_at(*this, score, r.s[0], r.s[1]);
      r.s[2] = m ? m->handle : 0;
      return;
    }
    case 10089:  // score -> valid
      r.s[1] = model().score(r.s[0]) ? 1 : 0;
      return;
    case 10088:  // has mouse focus
      r.s[1] = 0;
      return;
    case 10111:  // the communication object, if the test gave one
      // Without an object the record goes back untouched.
      if (communication_object) interp::set_record_pointer(r, 0, communication_object);
      return;
    case 10119:  // the movie's cast
    case 10133:  // the focus cast
      r.s[0] = 0;
      return;
    case 10131:
    case 10134:
      r.s[0] = 0;
      return;
    case 10138:
      r.s[2] = r.s[0] == r.s[1] ? 1 : 0;
      return;
    case zenprs::kInfoStageWindow:
      r.s[0] = stage.window;
      return;
    case 10092:
      r.s[0] = stage.use_itself;
      return;
    case 10059:
      r.s[0] = stage.offset_x;
      return;
    case 10060:
      r.s[0] = stage.offset_y;
      return;
    case 10082:
      r.s[0] = stage.display;
      return;
    case 10118:
    case 10128: {
      // The line is built before slot 0 takes the answer, so it shows the message as sent: five
      // slots for 10118, four for 10128, as in "info 10128 1 2 3 4".
      std::string line = "info " + std::to_string(code);
      for (int i = 0; i < (code == 10118 ? 5 : 4); ++i) line += " " + std::to_string(r.s[i]);
      log.push_back(line);
      r.s[0] = stage.message_answer;
      return;
    }
    case 10114:
    case 10115:
    case 10116:
      log.push_back("info " + std::to_string(code));
      r.s[4] = 1;
      return;
    default:
      // An unlisted code leaves the record unchanged; the log shows that a script asked for it.
      log.push_back("info " + std::to_string(code));
      return;
  }
}

}  // namespace zenhost
