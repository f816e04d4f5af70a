// Text-source plug-in dispatch: the ordered list of plug-ins, asking them in
// turn for the text under a point, and suppressing answers with nothing new.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lxserverdll::plugins {

constexpr char kDefaultPlugIn[] = "Lx_Default.Lx_Default";
// Reported when a failure carries no code of its own ("unspecified error").
constexpr std::int32_t kUnspecifiedFailure = static_cast<std::int32_t>(0x80004005u);

// The four texts of an answer, 8-bit in the system code page.
struct Texts {
  std::string ident1;
  std::string word;
  std::string ident3;
  std::string info;
};

// A failure of the environment or of a plug-in, with the system's code.
class PlugInError : public std::runtime_error {
 public:
  PlugInError(std::int32_t code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  std::int32_t code() const { return code_; }

 private:
  std::int32_t code_;
};

class PlugIn {
 public:
  virtual ~PlugIn() = default;
  // True when the plug-in recognised the window and filled `texts`; false
  // sends the question on. Throws on any failure.
  virtual bool handle_app(std::uint32_t window, std::int32_t kind, std::int32_t x, std::int32_t y,
                          Texts& texts) = 0;
};

// Where plug-ins come from: the registry list and object creation.
class Environment {
 public:
  virtual ~Environment() = default;
  // Brackets the time plug-ins exist (per-thread set-up such as COM).
  virtual void begin() {}
  virtual void end() {}
  // The identifiers listed, in registry order; an unreadable value is
  // nullopt. nullopt when the list's key cannot be opened.
  virtual std::optional<std::vector<std::optional<std::string>>> listed() = 0;
  // Throws PlugInError when the object cannot be created.
  virtual std::unique_ptr<PlugIn> create(const std::string& prog_id) = 0;
};

using PlugInList = std::vector<std::unique_ptr<PlugIn>>;  // empty places are null

struct DispatchState {
  std::optional<PlugInList> list;  // nullopt until a list was built
  Texts texts;                     // of the last plug-in call that answered true
  std::string last_key;            // change key of the last answer reported as new
  bool environment_begun = false;
};

// Builds the list from the environment: the listed plug-ins, then the
// default one. Returns 0, or the failure code when the default plug-in could
// not be created (the places filled before keep their objects).
std::int32_t add_plugins(DispatchState& state, Environment& env);

// Releases every plug-in; `env` (when given) is ended afterwards.
void remove_plugins(DispatchState& state, Environment* env);

// Lets go of the plug-ins without releasing them, for a process that is
// ending and whose plug-in servers may already be gone.
void abandon_plugins(DispatchState& state);

// Asks the plug-ins in order until one answers true.
bool ask_plugins(DispatchState& state, std::uint32_t window, std::int32_t kind, std::int32_t x,
                 std::int32_t y);

// Ident1, space, Word, space, Ident3.
std::string change_key(const Texts& texts);

// True when a plug-in answered with something new (or `changed` is set) and
// a word; the new Info then goes to `debug_out`.
bool handle_app(DispatchState& state, std::uint32_t window, std::int32_t kind, std::int32_t x,
                std::int32_t y, bool changed,
                const std::function<void(std::string_view)>& debug_out);

}  // namespace lxserverdll::plugins
