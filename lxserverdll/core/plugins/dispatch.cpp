/*
 * Finds the first plug-in that can answer for a window and holds back repeated answers.
 * add_plugins opens the environment and fills the ordered list, handle_app runs ask_plugins over
 * it and compares change keys, and remove_plugins or abandon_plugins empties it. DispatchState
 * carries the list, texts and last reported key between calls.
 */
#include "plugins/dispatch.h"

#include <exception>

namespace lxserverdll::plugins {

std::int32_t add_plugins(DispatchState& state, Environment& env) {
  if (!state.environment_begun) {
    env.begin();
    state.environment_begun = true;
  }
  auto listed = env.listed();
  // An unopened key or an empty list ends here, before the default plug-in is tried and with any
  // earlier list still in place.
  if (!listed || listed->empty()) return 0;

  const std::size_t n = listed->size();
  state.list.emplace();  // a fresh list replaces (and releases) any earlier one
  // Two identifiers give three places, the last for the default; unfilled ones stay null and
  // ask_plugins skips them.
  state.list->resize(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& prog_id = (*listed)[i];
    if (!prog_id) continue;
    try {
      (*state.list)[i] = env.create(*prog_id);
    } catch (const std::exception&) {
      // A plug-in that cannot be created leaves its place empty.
    }
  }
  try {
    (*state.list)[n] = env.create(kDefaultPlugIn);
  } catch (const PlugInError& e) {
    // A code of zero would read as success to the caller, so it is replaced.
    return e.code() != 0 ? e.code() : kUnspecifiedFailure;
  } catch (const std::exception&) {
    return kUnspecifiedFailure;
  }
  return 0;
}

void remove_plugins(DispatchState& state, Environment* env) {
  // The plug-ins go before end(), because releasing them still needs the environment.
  state.list.reset();
  if (env && state.environment_begun) {
    state.environment_begun = false;
    env->end();
  }
}

void abandon_plugins(DispatchState& state) {
  if (state.list) {
    // Giving up the pointers runs no destructor, so no plug-in is called.
    for (auto& p : *state.list) static_cast<void>(p.release());
    state.list.reset();
  }
  state.environment_begun = false;
}

bool ask_plugins(DispatchState& state, std::uint32_t window, std::int32_t kind, std::int32_t x,
                 std::int32_t y) {
  if (!state.list) return false;
  for (auto& plugin : *state.list) {
    if (!plugin) continue;
    try {
      // A local answer keeps half-filled texts out of the state when a plug-in throws.
      Texts answer;
      if (plugin->handle_app(window, kind, x, y, answer)) {
        state.texts = std::move(answer);
        return true;
      }
    } catch (const std::exception&) {
      // A failing plug-in is passed over; the next one is asked.
    }
  }
  return false;
}

std::string change_key(const Texts& texts) {
  std::string key;
  key.reserve(texts.ident1.size() + texts.word.size() + texts.ident3.size() + 2);
  key += texts.ident1;
  key += ' ';
  key += texts.word;
  key += ' ';
  key += texts.ident3;
  return key;
}

bool handle_app(DispatchState& state, std::uint32_t window, std::int32_t kind, std::int32_t x,
                std::int32_t y, bool changed,
                const std::function<void(std::string_view)>& debug_out) {
  if (!ask_plugins(state, window, kind, x, y)) return false;
  std::string key = change_key(state.texts);
  // By now the state holds the new texts even if this test turns them down; the key moves on only
  // for a reported answer.
  if ((key != state.last_key || changed) && !state.texts.word.empty()) {
    state.last_key = std::move(key);
    if (debug_out) debug_out(state.texts.info);
    return true;
  }
  return false;
}

}  // namespace lxserverdll::plugins
