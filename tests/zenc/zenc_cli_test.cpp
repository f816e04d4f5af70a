// zenc driven in-process: exit codes, the error line, globals, the movie
// description, the dump format and saved code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "code/code.h"
#include "platform/file.h"
#include "savedcode/byte_stream.h"
#include "savedcode/saved_code.h"
#include "zenc_cli.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status;
  std::string out, err;
};

// Gives each test an empty folder of its own, helpers to write and read files in it, and zenc to
// run the tool in-process.
class Zenc : public ::testing::Test {
 protected:
  Zenc() {
    static int counter = 0;
    // The process id separates test processes running at the same time, and the counter separates
    // the tests within one process.
    dir_ = fs::temp_directory_path() /
           ("zenc-" + std::to_string(platform::process_id()) + "-" + std::to_string(++counter));
    // A folder left by an earlier process with the same id would upset tests that count the files.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Zenc() override {
    // With an error code, remove_all reports failure without throwing, since an exception leaving
    // a destructor would end the program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string file(const std::string& name, const std::string& bytes) {
    const std::string p = path(name);
    // Binary mode keeps \r\n as written; text mode could change line ends and shift the character
    // positions that error messages report.
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string read(const std::string& p) const {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

  ToolRun zenc(std::vector<std::string> args) {
    std::vector<const char*> argv;
    // The pointers stay valid because args lives until the function returns. The program name is
    // not part of the list.
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = zenc_run(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
  }

  // Lists everything in the folder, so a forgotten temporary file shows up in the count.
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    return v;
  }

 private:
  fs::path dir_;
};

// Order gives the structure: a member belongs to the score line above it, and properties and
// methods belong to the member above them. The letters after a method describe its parameters, so
// "is" fits the call Play(2, "a").
const char kMovie[] =
    "# a small book\n"
    "movie 7\n"
    "score Main 100\n"
    "member Cast1 5001 3 4   # on frame 3, channel 4\n"
    "property Visible 11\n"
    "property Caption 12 8\n"
    "method Play 21 is\n"
    "method Stop 22\n"
    "marker Intro 12\n"
    "score Other 200\n"
    "member Pic 6001 9 8\n"
    "property Left 31 2\n";

TEST_F(Zenc, CompilesQuietlyOrReportsOneErrorLine) {
  const std::string good = file("good.zs", "var i : integer;\r\nbegin i := 1; end.");
  ToolRun r = zenc({good});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");

  const std::string bad = file("bad.zs", "var i : integer;\r\nbegin i := x; end.");
  r = zenc({bad});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // The number is a character position, not a line: x is character 30 of the script when \r\n
  // counts as two.
  EXPECT_EQ(r.err, bad + ":30: variable, constant or CastMember expected! [1033]\n");

}

TEST_F(Zenc, UsageAndUnreadableInput) {
  const std::string good = file("good.zs", "begin end.");
  struct Case {
    std::vector<std::string> args;
    int status;
    // A fragment of the message is enough here, since the full text contains the temporary path.
    const char* err_has;
  } cases[] = {
      {{}, 1, "usage: zenc"},
      {{"--dump"}, 1, "usage: zenc"},
      {{"--save"}, 1, "usage: zenc"},
      {{"--bogus", good}, 1, "unknown option --bogus"},
      {{good, good}, 1, "one script at a time"},
      {{"--globals", good, "--globals-script", good}, 1, "use one of them"},
      {{path("missing.zs")}, 3, "missing.zs: no such script; check the name"},
      {{"--globals", path("missing.zs"), good}, 3, "missing.zs: no such script"},
      {{"--movie", path("missing.txt"), good}, 3, "missing.txt: no such movie file"},
      {{"--movie", path(""), good}, 3, ": is a folder; name the movie file itself"},
      {{"--movie", file("m1.txt", "score Main\n"), good}, 3, "m1.txt:1: expected: score NAME HANDLE"},
      {{"--movie", file("m2.txt", "\n# ok\nmember A 1 2 3\n"), good}, 3, "m2.txt:3: a member needs a score line"},
      {{"--movie", file("m3.txt", "score S 1\nmember A 1 2 3\nmethod M 4 ixz\n"), good}, 3, ":3: parameter letters"},
      {{"--movie", file("m4.txt", "stage 1\n"), good}, 3, ":1: unknown item 'stage'"},
      {{"--movie", file("m5.txt", "score S 99999999999\n"), good}, 3, ":1: expected"},
      {{"--movie", file("m6.txt", "score S 1\nmember A 1 2 3\nproperty P 4 bool\n"), good}, 3, ":3: property types"},
  };
  for (const Case& c : cases) {
    ToolRun r = zenc(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
  }
  ToolRun help = zenc({"--help"});
  // Requested help goes to standard output with status 0, unlike the usage text after a mistake,
  // which goes to standard error.
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--header-only"), std::string::npos);
}

TEST_F(Zenc, GlobalsFileDeclaresWhatTheScriptUses) {
  const std::string globals = file("globals.zs", "var global g : string;\r\nbegin end.");
  const std::string user = file("user.zs", "begin g := \"x\"; end.");
  EXPECT_EQ(zenc({"--globals", globals, user}).status, 0);
  // Without the globals file g is undeclared, which shows that the success above came from that
  // file.
  EXPECT_EQ(zenc({user}).status, 2);
  // Only a script checked as the globals script may declare globals, as
  // the host allows them only there.
  EXPECT_EQ(zenc({"--globals-script", globals}).status, 0);
  // The second case names the same file in both roles: passing it with --globals does not permit
  // declarations when it is also the script being checked.
  for (const auto& args : {std::vector<std::string>{globals}, std::vector<std::string>{"--globals", globals, globals}}) {
    const ToolRun r = zenc(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(globals + ":4: Global variables not allowed in this module! [1006]\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(globals + ": note: only the movie's globals script may declare globals; check one with "
                                   "--globals-script"),
              std::string::npos)
        << r.err;
  }
  // An error in the globals file is reported under its name.
  const std::string broken = file("broken.zs", "var global g : strin;\r\nbegin end.");
  const ToolRun r = zenc({"--globals", broken, user});
  EXPECT_EQ(r.status, 2);
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // the globals file and not the user script.
  EXPECT_EQ(r.err.rfind(broken + ":", 0), 0u) << r.err;
}

TEST_F(Zenc, MovieDescriptionAnswersTheNameRequests) {
  const std::string movie = file("movie.txt", kMovie);
  const std::string script = file("cast.zs",
                                  "begin Cast1.Visible := 1; Cast1.Play(2, \"a\"); Other!Pic.Left := 3; end.");
  EXPECT_EQ(zenc({script}).status, 2) << "no cast members without a movie";
  ToolRun r = zenc({"--movie", movie, "--dump", script});
  ASSERT_EQ(r.status, 0) << r.err;
  // The spaces around the number keep 11 from matching inside a longer one such as 110.
  EXPECT_NE(r.out.find(" Property 11 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Method 21 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Property 31 "), std::string::npos) << r.out;
  // The name appears in lower case although the script writes Other. The 2 is left over from the
  // number literal in Play(2, "a").
  EXPECT_NE(r.out.find(" ScoreRef 0 2 \"other\" -"), std::string::npos) << "Value is stale there\n" << r.out;
}

TEST_F(Zenc, ReadsZenrunMovieFilesWithTypedInitialValues) {
  // A typed property may carry an initial value, and the text one contains a space. The scripts
  // below check that assignments follow the declared types.
  const std::string movie = file("run.txt",
                                 "score Main 1\nmember Label 10 1 1\n"
                                 "property Caption 5 string Hello there\n"
                                 "property Count 6 int 3\nproperty Ratio 7 real 0.5\n");
  const std::string ok = file("ok.zs", "begin Label.Caption := \"x\"; Label.Count := 2; Label.Ratio := 1.5; end.");
  EXPECT_EQ(zenc({"--movie", movie, ok}).status, 0);
  const std::string bad = file("bad.zs", "begin Label.Count := \"x\"; end.");
  EXPECT_EQ(zenc({"--movie", movie, bad}).status, 2) << "an int property takes no text";
}

TEST_F(Zenc, DumpPrintsOneNodePerLine) {
  const std::string script =
      file("dump.zs", "var s : string;\r\nvar r : real;\r\nbegin if r = 0.1 then s := \"a\\\r\nb\" else r := 1234567.890123456789; end.");
  ToolRun r = zenc({"--dump", script});
  ASSERT_EQ(r.status, 0) << r.err;
  // The fields are index, kind, integer, value, text and jump target, with a dash for no jump. The
  // if jumps to 19, the node right after its then branch. From node 14 on, the value 0.1 is
  // repeated by nodes that set none of their own. A backslash is doubled and line ends are printed
  // in hex, which keeps a node on one line.
  const std::string want =
      "0 KwVar 0 0 \"\" -\n"
      "1 Ident 1 1 \"\" -\n"
      "2 Colon 0 0 \"\" -\n"
      "3 KwString 0 0 \"\" -\n"
      "4 Semicolon 0 0 \"\" -\n"
      "5 KwVar 0 0 \"\" -\n"
      "6 Ident 2 1 \"\" -\n"
      "7 Colon 0 0 \"\" -\n"
      "8 KwReal 0 0 \"\" -\n"
      "9 Semicolon 0 0 \"\" -\n"
      "10 KwBegin 0 0 \"\" -\n"
      "11 KwIf 0 0 \"\" 19\n"
      "12 Ident 2 0 \"\" -\n"
      "13 RelOp 3 0 \"\" -\n"
      "14 Number 0 0.1 \"\" -\n"
      "15 KwThen 0 0.1 \"\" -\n"
      "16 Ident 1 0.1 \"\" -\n"
      "17 Assign 0 0.1 \"\" -\n"
      "18 StringLit 0 0.1 \"a\\\\\\x0D\\x0Ab\" -\n";
  // Compares the beginning only; the else branch follows from node 19 on.
  EXPECT_EQ(r.out.substr(0, want.size()), want) << r.out;
  // Reals are printed with 15 significant digits, so the literal's further digits are rounded
  // away.
  EXPECT_NE(r.out.find(" Number 0 1234567.89012346 \"\" -\n"), std::string::npos) << r.out;
}

TEST_F(Zenc, HeaderOnlyPrintsTheParameterLetters) {
  const std::string script = file("head.zs", "procedure(a : integer; b : widestring);\r\nbegin end.");
  ToolRun r = zenc({"--header-only", "--dump", script});
  EXPECT_EQ(r.status, 0) << r.err;
  // One letter per parameter, i for integer and w for widestring. Nodes are not printed, even
  // though --dump is given.
  EXPECT_EQ(r.out, "params \"iw\"\n");
  r = zenc({"--header-only", "--save", path("head.zb"), script});
  // A header-only run yields nothing to save, so asking for both ends with status 4 and creates no
  // file.
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("not saved"), std::string::npos);
  EXPECT_FALSE(fs::exists(path("head.zb")));
}

TEST_F(Zenc, SaveWritesSavedCodeThatLoadsBack) {
  const std::string script =
      file("save.zs", "var i : integer;\r\nbegin while i < 3 do i := i + 1; end.");
  const std::string out = path("save.zb");
  // Dumping in the same run gives the expected size: one output line per node, compared below with
  // the nodes loaded from the file.
  ToolRun r = zenc({"--save", out, "--dump", script});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = read(out);
  ASSERT_GE(bytes.size(), 19u);
  EXPECT_EQ(bytes.substr(0, 7), "ZB 2.00");

  zenprs::savedcode::MemoryStream s(bytes);
  zenprs::CodeObject* code = nullptr;
  ASSERT_EQ(zenprs::savedcode::load_code(s, 0, &code), zenprs::savedcode::kOk);
  std::size_t n = 0;
  for (const zenprs::TokenTypeEdit* t = code->Head; t; t = t->Next) ++n;
  // load_code hands the object to the caller, so it is destroyed here, after the nodes have been
  // counted.
  zenprs::destroy_code(code);
  EXPECT_EQ(n, static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')));
  // Saving again replaces the file; no temporary is left behind.
  EXPECT_EQ(zenc({"--save", out, script}).status, 0);
  // The two names are the script and the saved file; a leftover temporary would make three.
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(Zenc, ListsTheFormatCannotHoldAreNotSaved) {
  // The if's jump lands beyond node 127.
  std::string body;
  // Each copy takes four nodes (name, assignment, number, semicolon), so 40 copies make 160 and
  // push the jump target past 127.
  for (int k = 0; k < 40; ++k) body += "i := 1; ";
  const std::string script = file("long.zs", "var i : integer;\r\nbegin if i = 1 then begin " + body + "end; end.");
  const std::string out = path("long.zb");
  ToolRun r = zenc({"--save", out, script});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("beyond node 127 [105]"), std::string::npos) << r.err;
  // A refused save must not leave a partial file behind.
  EXPECT_FALSE(fs::exists(out));

  // 128 characters is one more than the format's limit of 127 bytes.
  const std::string text = file("text.zs", "var s : string;\r\nbegin s := \"" + std::string(128, 'x') + "\"; end.");
  r = zenc({"--save", out, text});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("longer than 127 bytes [106]"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out));

  // The script itself is valid here; status 4 comes from a target folder that does not exist.
  EXPECT_EQ(zenc({"--save", path("no-such-dir/x.zb"), file("ok.zs", "begin end.")}).status, 4);
}

}  // namespace
