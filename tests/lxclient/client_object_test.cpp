// The client automation object's algorithms against a double of the
// outside: registration once, the server start with its bounded retries,
// the programs-folder path, and Info's failure answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client_object.h"

namespace {

using lxclient::ClientObject;

// Stands in for the outside and logs registrations, starts and unregistrations, so tests can
// compare their order and number.
struct ServerDouble : lxclient::ServerAccess {
  bool hub = false;
  int hub_after_pauses = -1;  // the hub appears after this many pauses (-1: never)
  bool window = false;
  bool opens = true;
  std::string programs = "C:\\Program Files";
  std::vector<std::string> log;
  int pauses = 0;

  bool register_client(VARIANT&, std::int32_t& number) override {
    const bool up = hub || (hub_after_pauses >= 0 && pauses >= hub_after_pauses);
    log.push_back(up ? "register" : "no hub");
    // Set even when there is no hub, so only the result tells whether the number counts.
    number = 42;
    return up;
  }
  void unregister_client(std::int32_t number) override { log.push_back("unregister " + std::to_string(number)); }
  bool server_window_exists() override { return window; }
  std::string program_files_dir() override { return programs; }
  bool open(const std::string& path) override {
    log.push_back("open " + path);
    return opens;
  }
  void pause() override { ++pauses; }
};

VARIANT nothing() {
  VARIANT v;
  platform::variant_init(&v);
  return v;
}

TEST(ClientObject, RegistersOnceWithARunningHub) {
  ServerDouble server;
  server.hub = true;
  ClientObject o;
  VARIANT comm = nothing();
  o.Register(server, comm);
  // Finds the object registered already and does not reach the server, hence the single entry in
  // the log.
  o.Register(server, comm);
  EXPECT_TRUE(o.registered);
  EXPECT_EQ(o.number, 42);
  EXPECT_EQ(server.log, std::vector<std::string>{"register"});
  o.UnRegister(server);
  EXPECT_EQ(server.log.back(), "unregister 42");
}

TEST(ClientObject, WithoutAHubStartsTheServerUnlessItsWindowIsThere) {
  // With the server's window present nothing is opened or retried, and a failed open ends the try
  // at once. In the second row the first attempt fails, then each retry follows a pause, so the
  // hub that appears after 3 pauses is met on attempt 1 + 3 = 4. The last row uses up all
  // kStartAttempts retries.
  const struct {
    bool window;
    bool opens;
    int hub_after;
    bool registered;
    int attempts;  // register calls
    bool opened;
  } cases[] = {
      {true, true, -1, false, 1, false},
      {false, true, 3, true, 4, true},
      {false, false, -1, false, 1, true},
      {false, true, -1, false, 1 + lxclient::kStartAttempts, true},
  };
  for (const auto& t : cases) {
    ServerDouble server;
    server.window = t.window;
    server.opens = t.opens;
    server.hub_after_pauses = t.hub_after;
    ClientObject o;
    VARIANT comm = nothing();
    o.Register(server, comm);
    EXPECT_EQ(o.registered, t.registered) << t.hub_after;
    int attempts = 0;
    bool opened = false;
    for (const auto& l : server.log) {
      // The condition adds 0 or 1, so both outcomes of register_client count as an attempt.
      attempts += l == "register" || l == "no hub";
      // A backward search from position 0 can match only at the start, so this is a prefix test.
      opened |= l.rfind("open ", 0) == 0;
    }
    EXPECT_EQ(attempts, t.attempts) << t.hub_after;
    EXPECT_EQ(opened, t.opened) << t.hub_after;
  }
}

TEST(ClientObject, ServerProgramPathHasOneBackslash) {
  EXPECT_EQ(lxclient::server_program("C:\\Program Files"), "C:\\Program Files\\Norvale\\Lexitip\\LxServer.exe");
  // A folder that already ends in a backslash gets no second one; an empty folder still gives a
  // path that starts with one.
  EXPECT_EQ(lxclient::server_program("C:\\Program Files\\"), "C:\\Program Files\\Norvale\\Lexitip\\LxServer.exe");
  EXPECT_EQ(lxclient::server_program(""), "\\Norvale\\Lexitip\\LxServer.exe");
}

TEST(ClientObject, UnRegisterWithoutRegisteringDoesNothing) {
  ServerDouble server;
  ClientObject o;
  o.UnRegister(server);
  EXPECT_TRUE(server.log.empty());
}

TEST(ClientObject, InfoWithoutACallbackAnswersAFailureWithItsText) {
  ClientObject o;
  std::string error;
  // A new object has no callback set, so Info answers false and puts the reason in error.
  EXPECT_FALSE(o.Info(lxclient::wide_text("word"), error));
  EXPECT_EQ(error, "No owner to deliver to");
}

}  // namespace
