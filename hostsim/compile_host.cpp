/*
 * Answers a compile's questions about scores, members, properties and methods from a movie model,
 * and logs what was asked. Each live host is entered in one map under its movie handle; params()
 * hands out that handle with two static callbacks, which use the map to get back to the host. The
 * host must therefore live until the compile is over, and the compile state must outlive the host,
 * whose destructor still erases tables in it.
 */
#include "compile_host.h"

#include <stdexcept>

namespace zenhost {

namespace {

std::map<std::int32_t, CompileHost*>& hosts() {
  static std::map<std::int32_t, CompileHost*> m;
  return m;
}

CompileHost* find(std::int32_t movie) {
  auto it = hosts().find(movie);
  return it == hosts().end() ? nullptr : it->second;
}

}  // namespace

// Throws before the map is touched, so the first host of that handle stays registered.
CompileHost::CompileHost(zenprs::CompileState& st, MovieModel m) : model(std::move(m)), st_(st) {
  if (find(model.movie)) throw std::logic_error("two compile hosts for one movie handle");
  hosts()[model.movie] = this;
}

// Erases by the handle the model holds now. The model is public, but its movie handle must stay as
// it was at construction, or the map would keep a pointer to a dead host.
CompileHost::~CompileHost() {
  hosts().erase(model.movie);
  for (auto& [score, handle] : tables_) st_.global_tables.erase(handle);
}

// One table per score: later compiles of the same score get the same handle and so share their
// globals.
std::int32_t CompileHost::global_table(std::int32_t score) {
  auto it = tables_.find(score);
  if (it != tables_.end()) return it->second;
  std::int32_t h = st_.global_tables.create();
  tables_[score] = h;
  return h;
}

const zenprs::VarTable* CompileHost::table(std::int32_t score) {
  return st_.global_tables.get(global_table(score));
}

zenprs::CompileParams CompileHost::params(std::int32_t score, bool globals_allowed, bool header_only) const {
  zenprs::CompileParams p;
  p.movie = model.movie;
  p.score = score;
  p.host = &CompileHost::compile_callback;
  p.info = &CompileHost::info_callback;
  p.globals_allowed = globals_allowed;
  p.header_only = header_only;
  return p;
}

void HOSTCALL CompileHost::info_callback(std::int32_t movie, std::int32_t score, std::int32_t code,
                                        zenprs::InfoRecord* record) {
  CompileHost* d = find(movie);
  if (!d || !record) return;
  // For other codes, or with answer_tables off, the record keeps what the caller put in it.
  if (code == zenprs::kInfoGlobalTable && d->answer_tables) record->s[0] = d->global_table(score);
}

void HOSTCALL CompileHost::compile_callback(std::int32_t movie, std::int32_t score, std::int32_t message,
                                           void* record) {
  CompileHost* d = find(movie);
  if (d && record) d->answer(score, message, record);
}

void CompileHost::answer(std::int32_t score, std::int32_t message, void* record) {
  using zenprs::CompileRequest;
  // A hint comes with another record type, so it must be handled before the cast to CompileRequest
  // below.
  if (message == zenprs::kInfoParameterHint) {
    auto* h = static_cast<zenprs::HintRecord*>(record);
    hints.push_back(LoggedHint{h->Text ? h->Text : "", h->ParenIndex});
    return;
  }
  auto* r = static_cast<CompileRequest*>(record);
  // Logged before the switch, because the answers overwrite Value1 and Value2 in place.
  LoggedRequest log{message, score, {}, r->Value1, r->Value2, r->Position};
  // Name holds a text pointer only for these messages; for others it can be a number, such as a
  // method id, and must not be read as text.
  bool name_is_text = message == zenprs::kInfoCastFrameChannel || message == zenprs::kInfoCastMember ||
                      message == zenprs::kInfoScoreByName || message == zenprs::kInfoFrameMarker ||
                      message == zenprs::kInfoPropertyId || message == zenprs::kInfoMethodId;
  std::string name = name_is_text && r->Name ? reinterpret_cast<const char*>(r->Name) : "";
  log.name = name;
  requests.push_back(log);

  switch (message) {
    case zenprs::kInfoScoreByName: {
      const ScoreDef* s = model.score_by_name(name);
      r->Value1 = s ? s->handle : 0;
      if (!s) r->Name = 0;
      break;
    }
    case zenprs::kInfoCastFrameChannel: {
      // A nonzero handle in Value1 wins over the name and is looked up without regard to the
      // score.
      const MemberDef* m = r->Value1 ? model.member_by_handle(r->Value1) : model.member(score, name);
      r->Value1 = m ? m->frame : 0;
      r->Value2 = m ? m->channel : 0;
      break;
    }
    case zenprs::kInfoCastMember: {
      const MemberDef* m = model.member(score, name);
      r->Value1 = m ? m->handle : 0;
      break;
    }
    case zenprs::kInfoFrameMarker: {
      const ScoreDef* s = model.score(score);
      std::int32_t frame = 0;
      if (s) {
        for (const auto& [marker, f] : s->markers)
          if (same_name(marker, name)) frame = f;
      }
      r->Value1 = frame;
      break;
    }
    case zenprs::kInfoPropertyId:
    case zenprs::kInfoMethodId: {
      // Value1 and Value2 pick the member, then Value1 becomes the found flag and Name changes
      // from text to id. A property defined as {"Visible", 11, 3} answers Value1 1, Name 11,
      // Value2 3.
      const MemberDef* m = model.member_at(score, r->Value1, r->Value2);
      if (message == zenprs::kInfoPropertyId) {
        const PropertyDef* p = m ? m->property(name) : nullptr;
        r->Value1 = p ? 1 : 0;
        if (p) {
          r->Name = p->id;
          r->Value2 = p->vartype;
        }
      } else {
        const MethodDef* d = m ? m->method(name) : nullptr;
        r->Value1 = d ? 1 : 0;
        if (d) r->Name = d->id;
      }
      break;
    }
    case zenprs::kInfoMethodParamLetters: {
      const MethodDef* d = model.method_by_id(static_cast<std::int32_t>(r->Name));
      if (d && d->has_list) {
        // Points into the model's own string, so the letters must not change while the caller
        // reads them, and a release has nothing to free.
        r->Name = reinterpret_cast<std::intptr_t>(d->letters.c_str());
        r->Value1 = 1;
      } else {
        r->Value1 = 0;
      }
      break;
    }
    case zenprs::kInfoReleaseParamLetters:
      ++releases;
      break;
    default:
      break;
  }
}

}  // namespace zenhost
