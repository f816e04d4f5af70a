// The script loader: CR LF, LF and mixed line breaks, --strict, and zenc
// and zenrun reading a script the same way.
#include <gtest/gtest.h>

#include <filesystem>

#include "script_file.h"
#include "tool_files.h"
#include "tools_fixture.h"

namespace {

using hostsimtest::ToolRun;
using hostsimtest::Tools;

TEST(ScriptLoader, BareLineFeedsBecomeCrLf) {
  struct Case {
    const char* in;
    const char* out;
    std::size_t converted;
  } cases[] = {
      {"", "", 0},
      {"a\r\nb\r\n", "a\r\nb\r\n", 0},
      {"a\nb\n", "a\r\nb\r\n", 2},
      {"\n\n", "\r\n\r\n", 2},
      {"a\r\nb\nc", "a\r\nb\r\nc", 1},
      {"a\rb\n", "a\rb\r\n", 1},  // a CR alone stays: the compiler reports it
      {"a\r\r\n", "a\r\r\n", 0},
  };
  for (const Case& c : cases) {
    std::size_t converted = 99;
    EXPECT_EQ(zenhost::with_crlf(c.in, converted), c.out) << c.in;
    EXPECT_EQ(converted, c.converted) << c.in;
  }
}

std::string note(const std::string& path, int count) {
  return path + ": note: " + std::to_string(count) + " line break" + (count == 1 ? "" : "s") +
         " without CR read as CR LF; positions count CR LF (--strict reads the file as a host would)\n";
}

// Each file compiles in zenc and runs in zenrun with the same outcome and
// the same lines on standard error.
TEST_F(Tools, BothToolsReadLineBreaksAlike) {
  struct Case {
    const char* name;
    const char* bytes;
    bool strict;
    int converted;      // the note's count; 0: no note
    const char* error;  // the compile error after the path; nullptr: compiles
  } cases[] = {
      {"crlf.zs", "var i : integer;\r\nbegin i := 1;\r\nend.", false, 0, nullptr},
      {"crlf-strict.zs", "var i : integer;\r\nbegin i := 1;\r\nend.", true, 0, nullptr},
      {"lf.zs", "var i : integer;\nbegin i := 1;\nend.", false, 2, nullptr},
      {"mixed.zs", "var i : integer;\r\nbegin\ni := 1;\r\nend.\n", false, 2, nullptr},
      // Positions count CR LF, in a converted file as in one kept with CR LF.
      {"lf-error.zs", "var i : integer;\nbegin\ni := x; end.\n", false, 3,
       ":31: variable, constant or CastMember expected! [1033]"},
      {"crlf-error.zs", "var i : integer;\r\nbegin\r\ni := x; end.\r\n", false, 0,
       ":31: variable, constant or CastMember expected! [1033]"},
      // Strict: a line feed alone stops the compile, as in a host.
      {"lf-strict.zs", "var i : integer;\nbegin i := 1;\nend.", true, 0,
       ":16: (no message) [0]\n{}:16: note: a line feed without CR; the language's line break is CR LF (without "
       "--strict such a file is read as CR LF)"},
      {"tab.zs", "begin\tend.", false, 0,
       ":5: (no message) [0]\n{}:5: note: a tab, which the language does not take as a blank; use spaces"},
      {"cr.zs", "begin\rend.", false, 0, ":5: linefeed expected [1028]"},
  };
  for (const Case& c : cases) {
    const std::string path = file(c.name, c.bytes);
    std::string want = c.converted ? note(path, c.converted) : "";
    if (c.error) {
      std::string error = c.error;  // {} stands for the path
      if (const std::size_t at = error.find("{}"); at != std::string::npos) error.replace(at, 2, path);
      want += path + error + "\n";
    }
    std::vector<std::string> args = {path};
    if (c.strict) args.insert(args.begin(), "--strict");
    const ToolRun compiled = zenc(args);
    const ToolRun ran = zenrun(args);
    EXPECT_EQ(compiled.status, c.error ? 2 : 0) << c.name;
    EXPECT_EQ(ran.status, c.error ? 2 : 0) << c.name;
    EXPECT_EQ(compiled.err, want) << c.name;
    EXPECT_EQ(ran.err, want) << c.name;
  }
}

TEST_F(Tools, EachConvertedFileIsNotedOnce) {
  const std::string globals = file("globals.zs", "var global g : integer;\nbegin g := 1; end.");
  const std::string script = file("script.zs", "begin\ndebugprint(g);\nend.");
  const std::string kept = file("kept.zs", "begin\r\ndebugprint(g);\r\nend.");
  for (const ToolRun& r : {zenc({"--globals", globals, script}), zenrun({"--globals", globals, script})}) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, note(globals, 1) + note(script, 2));
  }
  for (const ToolRun& r : {zenc({"--globals", globals, kept}), zenrun({"--globals", globals, kept})})
    EXPECT_EQ(r.err.find(kept), std::string::npos) << r.err;
}

TEST_F(Tools, UnreadableScriptsAreNamedWithWhatToDo) {
  const std::string inside = file("x", "");
  const std::string folder = inside.substr(0, inside.size() - 2);  // the scratch folder
  const std::string missing = inside + "-missing.zs";
  const std::string good = file("good.zs", "begin end.");
  struct Case {
    std::vector<std::string> args;
    std::string why;
  };
  std::vector<Case> cases = {
      {{missing}, missing + ": no such script; check the name and the folder (relative names start in the current "
                            "folder)\n"},
      {{"--globals", missing, good}, missing + ": no such script; check the name and the folder (relative names "
                                               "start in the current folder)\n"},
      {{folder}, folder + ": is a folder; name the script itself\n"},
  };
  // A file too large for a script is refused before it is read.
  const std::string huge = file("huge.zs", "");
  std::filesystem::resize_file(huge, zenhost::kMaxInputBytes + 1);
  cases.push_back({{huge}, huge + ": over 256 MiB, too large for a script; name the right file\n"});
  for (const Case& c : cases) {
    EXPECT_EQ(zenc(c.args).err, "zenc: " + c.why);
    EXPECT_EQ(zenrun(c.args).err, "zenrun: " + c.why);
  }
}

}  // namespace
