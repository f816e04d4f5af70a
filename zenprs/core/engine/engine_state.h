// What the interpreter keeps library-wide besides the values' state: the
// host's callbacks and host function table, the library flags, the run that
// is current and the last error. One instance lives in Library::engine.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host.h"
#include "interp/text.h"
#include "platform/variant.h"

namespace zenprs::engine {

class TInterpret;

// Break callback: (movie, score, code object, owner, start, end, error
// code, kind, first, var position) -> 0 go on, 1 stop stepping, 2 abort with
// "Break", 3 evaluate at the position written back.
using BreakCallback = std::int32_t(HOSTCALL*)(std::int32_t movie, std::int32_t score, void* code,
                                              std::int32_t owner, std::int32_t start,
                                              std::int32_t end, std::int32_t error,
                                              std::int32_t kind, std::int32_t first,
                                              std::int32_t* position);
// Watch-result callback: (var position, var value).
using WatchResultCallback = void(HOSTCALL*)(std::int32_t* position, VARIANT* value);
// Watch-list callback: (type text, kind, array flag, index, global flag);
// (null, -1, 0, -1, flag) clears the host's list.
using WatchListCallback = void(HOSTCALL*)(const char* text, std::int32_t kind, std::int32_t array,
                                          std::int32_t index, std::int32_t global);
// Variable-changed callback: (slot number, value, global flag). Numbers
// arrive as a double, everything else as an 8-bit string variant (0x100).
using VariableChangedCallback = void(HOSTCALL*)(std::int32_t slot, VARIANT value,
                                                std::int32_t global);

// The host functions, fetched by name through AssignFuncs. Each returns 1
// for success; otherwise it has written its error code to err.
struct HostFunctions {
  std::int32_t(HOSTCALL* go_to)(std::int32_t movie, std::int32_t score, std::int32_t frame,
                                std::int32_t stay, std::int32_t* err) = nullptr;
  std::int32_t(HOSTCALL* setprop)(std::int32_t movie, std::int32_t score, std::int32_t frame,
                                  std::int32_t channel, std::int32_t id, VARIANT value,
                                  std::int32_t* err) = nullptr;
  std::int32_t(HOSTCALL* getprop)(std::int32_t movie, std::int32_t score, std::int32_t frame,
                                  std::int32_t channel, std::int32_t id, VARIANT* value,
                                  std::int32_t* err) = nullptr;
  // Arguments on the parameter stack, last on top.
  std::int32_t(HOSTCALL* callmethod)(std::int32_t movie, std::int32_t score, std::int32_t frame,
                                     std::int32_t channel, std::int32_t id,
                                     std::int32_t* err) = nullptr;
  std::int32_t(HOSTCALL* refresh)(std::int32_t movie, std::int32_t score,
                                  std::int32_t* err) = nullptr;
  std::int32_t(HOSTCALL* thisframe)(std::int32_t movie, std::int32_t score, std::int32_t* frame,
                                    std::int32_t* err) = nullptr;
  std::int32_t(HOSTCALL* loadscore)(std::int32_t movie, const char* score_name,
                                    const char* replace_name, std::int32_t bar,
                                    std::int32_t* err) = nullptr;
  std::int32_t(HOSTCALL* loadmovie)(std::int32_t movie, const char* movie_name,
                                    std::int32_t* err) = nullptr;
  std::int32_t(HOSTCALL* sendmessage)(std::int32_t movie, std::int32_t number, const char* text,
                                      std::int32_t* err) = nullptr;
  // The score's handle, 0 if unknown.
  std::int32_t(HOSTCALL* getscorehandle)(std::int32_t movie, const char* score_name) = nullptr;
  std::int32_t(HOSTCALL* msggetinfo)(std::int32_t movie, std::int32_t score, std::int32_t item,
                                     std::int32_t* value, std::int32_t* err) = nullptr;
  std::int32_t(HOSTCALL* command)(std::int32_t movie, const char** text,
                                  std::int32_t* err) = nullptr;
};

// AssignFuncs' resolver: a name -> the host function's address or null.
using HostResolver = void*(HOSTCALL*)(const char* name);

// The names AssignFuncs asks for, in the order it asks.
extern const char* const kHostFunctionNames[12];

// Fills the table through the resolver, one call per name in order.
void assign_host_functions(HostFunctions& table, HostResolver resolver);

struct EngineState {
  EngineState();
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  // Debugging support (SetBreakCallBack, SetWatchListCallBack).
  BreakCallback break_callback = nullptr;
  WatchResultCallback watch_result = nullptr;
  WatchListCallback watch_list = nullptr;
  VariableChangedCallback variable_changed = nullptr;

  HostFunctions host;

  // Library flags.
  bool viewer_mode = false;
  bool compile_on_demand = false;
  bool keep_source = true;
  // The reference switch: runs walk the code list node by node and never
  // use the decoded form (the two are compared by the tests).
  bool reference_walk = false;

  // The innermost running interpreter and its movie (-1 when nothing runs).
  TInterpret* current = nullptr;
  std::int32_t current_movie = -1;

  std::int32_t last_error_position = 0;
  std::int32_t last_error_code = 0;
  bool has_error_message = false;
  std::string last_error_message;

  // The 8-bit text GetValue hands out in a string variant; valid until the
  // next GetValue.
  interp::Text value_text;
};

}  // namespace zenprs::engine
