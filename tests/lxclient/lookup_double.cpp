/*
 * Points the library's lookup link at two lambdas, one making client objects and one taking
 * broadcast texts, and both write into the double's single record. Clients and lambdas refer back
 * into that record, so the double must outlive each client made through it. The fail and refuse
 * flags are read at call time, so a test may flip them between calls.
 */
#include "lookup_double.h"

#include "library.h"
#include "platform/ansi_text.h"

namespace cast_test {

namespace {

std::string narrow(const lxclient::WideText& text) { return platform::wide_to_ansi(text.data(), text.size()); }

class ClientDouble : public lxclient::LookupClient {
 public:
  explicit ClientDouble(LookupRecord& r) : r_(r) { ++r_.alive; }
  ~ClientDouble() override { --r_.alive; }
  bool set_owner(std::int32_t owner, std::int32_t callback) override {
    r_.owner = owner;
    r_.callback = callback;
    return true;
  }
  bool set_client_info(const lxclient::WideText& text) override {
    r_.client_info = narrow(text);
    return true;
  }
  bool register_self() override {
    // A refused registration isn't counted, so registered counts successes alone.
    if (r_.fail_register) return false;
    ++r_.registered;
    return true;
  }
  bool unregister() override {
    // Counted before the failure flag is read, so a failed attempt shows up as well.
    ++r_.unregistered;
    return !r_.fail_unregister;
  }

 private:
  LookupRecord& r_;
};

}  // namespace

LookupDouble::LookupDouble() {
  auto& link = lxclient::library().lookup;
  link.create = [this]() -> std::unique_ptr<lxclient::LookupClient> {
    if (record.refuse_create) return nullptr;
    ++record.created;
    return std::make_unique<ClientDouble>(record);
  };
  link.broadcast = [this](const lxclient::WideText& text) { record.broadcasts.push_back(narrow(text)); };
}

LookupDouble::~LookupDouble() { lxclient::library().lookup = lxclient::LookupLink{}; }

}  // namespace cast_test
