// Building an index base over several file bases.
#pragma once
#include <cstdint>
#include <string>

#include "state.h"
#include "zenkrn.h"

namespace zenkrn::base {

// (position, question, message or null); the answer counts for questions.
using GenerationFn = bool (*)(void* user, std::int32_t position, bool question, const char* message);

struct GenerationContext {
  ZenIndexSource* sources = nullptr;
  std::int32_t source_count = 0;
  GenerationFn callback = nullptr;
  void* user = nullptr;
  std::int32_t total = 0;
  std::int32_t counter = 0;
  std::int32_t step = 0;
  std::int32_t countdown = 0;
  std::string output;
};

// Creates the context; returns the number of entries in the valid inputs.
std::int32_t setup_generation(BaseState& state, GenerationContext*& context, GenerationFn callback, void* user,
                              std::int32_t step, ZenIndexSource* sources, std::int32_t source_count,
                              const char* output);
// 0 written completely, 1 aborted or failed. Frees the context.
std::int32_t do_generation(BaseState& state, GenerationContext* context);

}  // namespace zenkrn::base
