#include "script_host.h"

#include <cstring>
#include <utility>

namespace cast_test {

namespace {

constexpr std::int32_t kInfoBaseFile = 10045;
constexpr std::int32_t kInfoInterpretObject = 10095;
constexpr std::int32_t kInfoGlobalTable = 10100;

}  // namespace

ScriptHost* ScriptHost::active_ = nullptr;

ScriptHost::ScriptHost(std::int32_t movie, std::string base_file)
    : movie_(movie), base_file_(std::move(base_file)) {
  _InitInterpret();
  object_ = CreateInterpretObject();
  table_ = CreateParseObject();
  active_ = this;
  SetBreakCallBack(nullptr, nullptr, &info);
  // A player: casts hand over uncompiled code, which compiles at its first
  // run; the source stays (casts save it).
  ForViewer();
  ParseOnDemand(1);
  KeepSourceCode(1);
}

ScriptHost::~ScriptHost() {
  ParseOnDemand(0);
  _InitInterpret();
  SetBreakCallBack(nullptr, nullptr, nullptr);
  active_ = nullptr;
  EraseInterpretObject(&object_);
  EraseParseObject(&table_);
}

void ZENCALL ScriptHost::info(std::int32_t movie, std::int32_t, std::int32_t code, std::int32_t* record) {
  ScriptHost* self = active_;
  if (!self || !record || movie != self->movie_) return;
  if (code == kInfoInterpretObject || code == kInfoBaseFile) {
    // A pointer fills slot 0 (and slot 1 in 64-bit builds), low half first.
    const void* pointer = code == kInfoInterpretObject ? static_cast<const void*>(self->object_)
                          : self->base_file_.empty()  ? nullptr
                                                      : self->base_file_.c_str();
    std::memcpy(record, &pointer, sizeof pointer);
  } else if (code == kInfoGlobalTable) {
    record[0] = self->table_;
  }
}

}  // namespace cast_test
