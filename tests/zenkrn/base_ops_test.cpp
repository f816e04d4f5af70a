// The archive base operations through the exports: result codes, the
// lookup fallback, listings, opened items and the cache limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The stream headers bring <windows.h> on win32: before zenkrn.h, which
// takes back the names DeleteFile and CopyFile.
#include "platform/com_stream.h"
#include "memory_istream.h"
#include "base_test_util.h"
#include "copydata_window.h"
#include "zenkrn.h"

using namespace basetest;

namespace {

// Drives the archive base through the exported calls and checks result codes, returned data and
// bytes on disk. A test writes small source files into its scratch folder, adds them to a base
// there, then looks items up, extracts, lists or opens them. Configured paths, cached bases and
// the current listing stay in the library between calls, so the fixture resets them around each
// test. TearDown runs before dir is destroyed, so that reset happens while the folder still
// exists. The free functions decode listings, streams and debug messages for the assertions.
class BaseOps : public ::testing::Test {
 protected:
  void SetUp() override { ReadINIFile(nullptr); }
  void TearDown() override {
    // FallbackOverConfiguredBases configures paths inside its own scratch folder; left in place,
    // they would send a later test's lookups to files that are gone.
    ReadINIFile(nullptr);
    RemoveIndex();
  }
  std::string make_source(const std::string& name, const std::string& bytes) {
    const std::string p = dir.file(name);
    write_file(p, bytes);
    return p;
  }
  TempDir dir;
};

std::vector<std::string> debug_texts(const zentest::CopyDataWindow& w) {
  std::vector<std::string> out;
  // Going through c_str() ends the text at its first NUL, so a terminator sent along with the
  // message does not spoil the comparison.
  for (auto& m : w.received()) out.push_back(m.bytes.c_str());
  return out;
}

struct Listed {
  std::string name;
  std::int32_t size;
};
void ZENREGCALL collect(void* user, const char* name, std::int32_t size) {
  // user must point to a std::vector<Listed>; the cast has no check. The name is copied into a
  // std::string here, so the entry does not depend on the caller's buffer afterwards.
  static_cast<std::vector<Listed>*>(user)->push_back({name, size});
}

std::vector<Listed> parse_listing(IStream* s) {
  std::vector<Listed> out;
  const std::string b = platform::read_rest(s);
  // The listing is a 32-bit count, then for each entry a length byte, the name and a 32-bit size.
  // "A.TXT" therefore takes 1 + 5 + 4 = 10 bytes. The at() calls throw on a short listing instead
  // of reading past it.
  const std::int32_t n = i32_at(b, 0);
  std::size_t at = 4;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::size_t len = static_cast<unsigned char>(b.at(at));
    out.push_back({b.substr(at + 1, len), i32_at(b, at + 1 + len)});
    at += 1 + len + 4;
  }
  // Bytes left over would mean that the count and the entries disagree.
  EXPECT_EQ(at, b.size());
  return out;
}

std::vector<std::int32_t> g_progress;
void ZENCALL note_progress(std::int32_t handled) { g_progress.push_back(handled); }

std::string read_stream(IStream* s, std::int32_t count) {
  // count must not be negative: a deleted entry's size, such as -5, would turn into a huge length
  // in this cast. Callers pass the size only after an open that returned 1.
  std::string out(static_cast<std::size_t>(count), '\0');
  ULONG got = 0;
  EXPECT_EQ(s->Read(&out[0], static_cast<ULONG>(count), &got), S_OK);
  EXPECT_EQ(got, static_cast<ULONG>(count));
  return out;
}

std::int64_t position_of(IStream* s) {
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  ULARGE_INTEGER now;
  now.QuadPart = 0;
  // Seeking by zero from the current position moves nothing and reports where the stream stands.
  EXPECT_EQ(s->Seek(zero, STREAM_SEEK_CUR, &now), S_OK);
  return static_cast<std::int64_t>(now.QuadPart);
}

}  // namespace

TEST_F(BaseOps, AddReplaceDeleteReAddCodes) {
  const std::string base = dir.file("b.zb");
  const std::string a = make_source("a.txt", "alpha");
  const std::string b = make_source("b.txt", "bravo");
  EXPECT_EQ(AddFile(base.c_str(), a.c_str(), nullptr), 1);  // created
  EXPECT_EQ(AddFile(base.c_str(), a.c_str(), nullptr), 2);  // replaced
  EXPECT_EQ(AddFile(base.c_str(), b.c_str(), nullptr), 3);  // added
  // The name was stored from a.txt; finding it as A.TXT shows that lookups ignore case.
  EXPECT_EQ(DeleteFile(base.c_str(), "A.TXT"), 1);
  TBaseFileInfo info;
  EXPECT_EQ(GetFile(base.c_str(), "a.txt", &info), 20);
  // The lookup fills info even when it answers 20: a deleted entry keeps its length with the sign
  // turned, 5 becoming -5. The unary plus hands the macro a promoted copy instead of a reference
  // to the field.
  EXPECT_EQ(+info.size, -5);
  EXPECT_EQ(AddFile(base.c_str(), a.c_str(), nullptr), 3);  // a deleted entry replaced
  EXPECT_EQ(GetFile(base.c_str(), "a.txt", &info), 1);
  EXPECT_EQ(+info.size, 5);
  // The entry count sits at byte 43. It is 2 after four successful adds, because replacing a.txt
  // and adding it again after the deletion both reuse its entry.
  EXPECT_EQ(i32_at(read_file(base), 43), 2);
}

TEST_F(BaseOps, DeletingTwiceLeavesTheEntryDeleted) {
  const std::string base = dir.file("d.zb");
  ASSERT_EQ(AddFile(base.c_str(), make_source("x.bin", "12345").c_str(), nullptr), 1);
  EXPECT_EQ(DeleteFile(base.c_str(), "x.bin"), 1);
  // The second call must not turn the sign again, which would bring the item back with size 5. The
  // lookup below still finds -5.
  EXPECT_EQ(DeleteFile(base.c_str(), "x.bin"), 20);
  TBaseFileInfo info;
  EXPECT_EQ(GetFile(base.c_str(), "x.bin", &info), 20);
  EXPECT_EQ(+info.size, -5);
  EXPECT_EQ(DeleteFile(base.c_str(), "nothing"), 20);
  EXPECT_EQ(DeleteFile("", "x.bin"), 201);
  EXPECT_EQ(DeleteFile(dir.file("missing.zb").c_str(), "x.bin"), 203);
}

TEST_F(BaseOps, EmptyStoredFileReadsAsDeleted) {
  const std::string base = dir.file("e.zb");
  ASSERT_EQ(AddFile(base.c_str(), make_source("empty.txt", "").c_str(), nullptr), 1);
  TBaseFileInfo info;
  // Deletion is marked by a negative size, but 0 is answered with 20 as well: an item needs a
  // positive size to count as present.
  EXPECT_EQ(GetFile(base.c_str(), "empty.txt", &info), 20);
  EXPECT_EQ(+info.size, 0);
}

TEST_F(BaseOps, MissingNamesAndSources) {
  const std::string base = dir.file("m.zb");
  TBaseFileInfo info;
  EXPECT_EQ(AddFile(nullptr, "x", nullptr), 201);
  EXPECT_EQ(AddFile(base.c_str(), "", nullptr), 201);
  EXPECT_EQ(AddFile(base.c_str(), dir.file("no-such-file").c_str(), nullptr), 10);
  // An unreadable source must not leave an empty new base behind.
  EXPECT_FALSE(exists(base));
  EXPECT_EQ(GetFile(base.c_str(), "", &info), 201);
  EXPECT_EQ(GetFile(base.c_str(), "x", &info), 203);
  EXPECT_EQ(GetFile("", "x", &info), 201);  // no configured base 1
  const std::string not_base = make_source("plain.txt", "just text, no magic");
  // A file that exists but lacks the magic is refused, not overwritten as if it were a new base.
  // Its text is read back to prove it.
  EXPECT_EQ(AddFile(not_base.c_str(), not_base.c_str(), nullptr), 203);
  EXPECT_EQ(read_file(not_base), "just text, no magic");
}

TEST_F(BaseOps, FileNotFoundGoesToTheDebugChannelOnlyForUnknownNames) {
  const std::string base = dir.file("f.zb");
  ASSERT_EQ(AddFile(base.c_str(), make_source("gone.txt", "x").c_str(), nullptr), 1);
  ASSERT_EQ(DeleteFile(base.c_str(), "gone.txt"), 1);
  // The window exists only from here on, so nothing sent during the add and the delete above can
  // reach the list. It has to be created before the lookups under test.
  zentest::CopyDataWindow debugger("TfrmDebug", "Zentrovista Debugger");
  TBaseFileInfo info;
  EXPECT_EQ(GetFile(base.c_str(), "gone.txt", &info), 20);
  EXPECT_TRUE(debug_texts(debugger).empty());
  EXPECT_EQ(GetFile(base.c_str(), "Unknown.Name", &info), 20);
  // Both lookups answer 20, so the code alone cannot tell a deleted name from an unknown one; only
  // the unknown one is reported. The text keeps the caller's spelling, not the upper-case form
  // that is stored.
  EXPECT_EQ(debug_texts(debugger), std::vector<std::string>{"FILE NOT FOUND : \"Unknown.Name\""});
}

TEST_F(BaseOps, ExtractRestoresBytesDateAndAttributes) {
  const std::string base = dir.file("x.zb");
  // 70003 bytes are more than a 16-bit length or one 64 KiB block can hold, and the different tail
  // shows that the last part arrives too.
  const std::string src = make_source("doc.txt", std::string(70000, 'z') + "end");
  platform::FileStamp before;
  ASSERT_TRUE(platform::file_stamp(src.c_str(), before));
  ASSERT_EQ(AddFile(base.c_str(), src.c_str(), nullptr), 1);
  const std::string out = dir.file("out.txt");
  write_file(out, "old content");
  ASSERT_EQ(ExtractFile(base.c_str(), "DOC.TXT", out.c_str()), 1);
  EXPECT_EQ(read_file(out), read_file(src));
  platform::FileStamp after;
  ASSERT_TRUE(platform::file_stamp(out.c_str(), after));
  // The stamps count in days, so 1.0 / 86400 allows a difference of one second for rounding on the
  // way through the base.
  EXPECT_NEAR(after.last_write, before.last_write, 1.0 / 86400);

  EXPECT_EQ(ExtractFile(base.c_str(), "nope", out.c_str()), 20);
  EXPECT_EQ(ExtractFile(base.c_str(), "doc.txt", ""), 201);
  // A destination that cannot be created: a clear code and nothing left behind.
  const std::string bad = dir.file("no-folder") + "/" + "x.txt";
  EXPECT_EQ(ExtractFile(base.c_str(), "doc.txt", bad.c_str()), 12);
  EXPECT_FALSE(exists(bad));
}

TEST_F(BaseOps, ExtractGivesBackTheReadOnlyBit) {
  const std::string base = dir.file("ro.zb");
  const std::string locked = make_source("locked.txt", "keep"), plain = make_source("plain.txt", "edit");
  // 0x21 is the read-only bit 0x01 together with the archive bit 0x20.
  ASSERT_EQ(platform::set_file_attributes(locked.c_str(), 0x21), 0u);
  ASSERT_EQ(AddFile(base.c_str(), locked.c_str(), nullptr), 1);
  ASSERT_EQ(AddFile(base.c_str(), plain.c_str(), nullptr), 3);
  platform::FileStamp stamp;
  // The locked item goes first, so a read-only bit carried over from one extraction to the next
  // would show on plain.txt.
  for (const char* name : {"locked.txt", "plain.txt"}) {
    const std::string out = dir.file(std::string("out-") + name);
    ASSERT_EQ(ExtractFile(base.c_str(), name, out.c_str()), 1) << name;
    ASSERT_TRUE(platform::file_stamp(out.c_str(), stamp));
    EXPECT_EQ(stamp.attributes & 0x01, name == std::string("locked.txt") ? 1 : 0) << name;
  }
}

// Extraction keeps the base open between calls; writes to that base, and
// extractions over a cached base, must still see and leave the file as it is.
TEST_F(BaseOps, ExtractFollowsTheBaseThroughWritesAndOverwrites) {
  const std::string base = dir.file("run.zb"), other = dir.file("other.zb"), out = dir.file("run.out");
  ASSERT_EQ(AddFile(base.c_str(), make_source("a.txt", "first a").c_str(), nullptr), 1);
  ASSERT_EQ(AddFile(base.c_str(), make_source("b.txt", "bee").c_str(), nullptr), 3);
  ASSERT_EQ(AddFile(other.c_str(), make_source("o.txt", "o").c_str(), nullptr), 1);
  // The first round loads the base, the second is served while it is held open; both must give the
  // same bytes.
  for (const char* want : {"first a", "first a"}) {
    ASSERT_EQ(ExtractFile(base.c_str(), "a.txt", out.c_str()), 1);
    EXPECT_EQ(read_file(out), want);
  }
  // The new text has 16 bytes where the old one had 7, and lies elsewhere in the file. An
  // extraction that still used the old position or size would return wrong bytes.
  ASSERT_EQ(AddFile(base.c_str(), make_source("a.txt", "second, longer a").c_str(), nullptr), 2);
  ASSERT_EQ(ExtractFile(base.c_str(), "a.txt", out.c_str()), 1);
  EXPECT_EQ(read_file(out), "second, longer a");
  ASSERT_EQ(DeleteFile(base.c_str(), "b.txt"), 1);
  EXPECT_EQ(ExtractFile(base.c_str(), "b.txt", out.c_str()), 20);

  // Over another cached base, and over the base read from: each is replaced
  // by the item and is no longer taken for a base.
  TBaseFileInfo info;
  // This lookup puts other.zb into the cache, so the extraction below overwrites a base that the
  // library is holding.
  ASSERT_EQ(GetFile(other.c_str(), "o.txt", &info), 1);
  ASSERT_EQ(ExtractFile(base.c_str(), "a.txt", other.c_str()), 1);
  EXPECT_EQ(read_file(other), "second, longer a");
  EXPECT_EQ(GetFile(other.c_str(), "o.txt", &info), 203);
  // Source and destination are the same file: the item has to be read out in full before the base
  // is replaced, or its bytes would be lost.
  ASSERT_EQ(ExtractFile(base.c_str(), "a.txt", base.c_str()), 1);
  EXPECT_EQ(read_file(base), "second, longer a");
  EXPECT_EQ(GetFile(base.c_str(), "a.txt", &info), 203);
  EXPECT_EQ(ExtractFile(base.c_str(), "a.txt", out.c_str()), 203);
}

TEST_F(BaseOps, CopyCarriesTheStoredHeader) {
  const std::string from = dir.file("from.zb"), to = dir.file("to.zb");
  const std::string src = make_source("pic.bmp", "BMxxxx");
  ASSERT_EQ(AddFile(from.c_str(), src.c_str(), nullptr), 1);
  EXPECT_EQ(CopyFile(from.c_str(), to.c_str(), "PIC.BMP"), 1);
  EXPECT_EQ(CopyFile(from.c_str(), to.c_str(), "pic.bmp"), 2);
  // A name missing from the source base gives 10, the code AddFile uses for an unreadable source,
  // not the 20 of a failed lookup.
  EXPECT_EQ(CopyFile(from.c_str(), to.c_str(), "absent"), 10);
  const std::string f = read_file(from), t = read_file(to);
  // Byte 1078 is left out on purpose. It marks a superseded copy, and the second CopyFile replaced
  // the item in to.zb, so the first record there differs from from.zb in that byte.
  EXPECT_EQ(t.substr(1075, 3), f.substr(1075, 3));
  EXPECT_EQ(t.substr(1079, 14), f.substr(1079, 14));  // date, attributes, size
  TBaseFileInfo info;
  ASSERT_EQ(GetFile(to.c_str(), "pic.bmp", &info), 1);
  EXPECT_EQ(+info.size, 6);
}

TEST_F(BaseOps, ListingsAndEnumeration) {
  const std::string base = dir.file("l.zb");
  for (const char* n : {"b.txt", "a.txt", "c.txt"})
    ASSERT_LE(AddFile(base.c_str(), make_source(n, std::string(n)).c_str(), nullptr), 3);
  ASSERT_EQ(DeleteFile(base.c_str(), "b.txt"), 1);

  // The library owns both the stream and the pointer slot that listing points at. After
  // RemoveIndex the same slot reads null, so the stream must not be used or kept beyond that call.
  IStream* const* listing = nullptr;
  ASSERT_EQ(GetIndex(base.c_str(), &listing), 1);
  ASSERT_NE(listing, nullptr);
  ASSERT_NE(*listing, nullptr);
  // Stored names sort in reverse of the plain ones (complemented bytes).
  const auto all = parse_listing(*listing);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].name, "C.TXT");
  EXPECT_EQ(all[1].name, "B.TXT");
  // GetIndex lists deleted entries too, recognisable by the negative size.
  EXPECT_EQ(all[1].size, -5);
  EXPECT_EQ(all[2].name, "A.TXT");
  RemoveIndex();
  EXPECT_EQ(*listing, nullptr);

  std::vector<Listed> live;
  std::int32_t count = -1;
  ASSERT_EQ(EnumIndex(base.c_str(), &count, collect, &live), 1);
  // The count covers all three entries, while the callback is given only the two that are not
  // deleted.
  EXPECT_EQ(count, 3);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].name, "C.TXT");
  EXPECT_EQ(live[1].name, "A.TXT");
  EXPECT_EQ(EnumIndex(base.c_str(), nullptr, collect, &live), 1);  // count may be left out

  EXPECT_EQ(GetIndex(dir.file("none.zb").c_str(), &listing), 302);
  EXPECT_EQ(EnumIndex(make_source("plain", "plain").c_str(), &count, collect, &live), 302);
}

TEST_F(BaseOps, OpenedItemsStandAtTheirBytes) {
  const std::string base = dir.file("o.zb");
  ASSERT_EQ(AddFile(base.c_str(), make_source("one.txt", "first item").c_str(), nullptr), 1);
  ASSERT_EQ(AddFile(base.c_str(), make_source("two.txt", "second item").c_str(), nullptr), 3);

  IStream* s = nullptr;
  TBaseFileInfo info;
  ASSERT_EQ(OpenBase_PASStream(base.c_str(), "two.txt", &s, &info), 1);
  ASSERT_NE(s, nullptr);
  // The stream runs over the base file itself, so its position is the item's absolute offset and
  // nothing stops a read at the item's end. Reads have to be limited by info.size.
  EXPECT_EQ(position_of(s), +info.position);
  EXPECT_EQ(read_stream(s, info.size), "second item");
  CloseBase_PASStream(s);

  intptr_t h = 0;
  ASSERT_EQ(OpenBase_DOSHandle(base.c_str(), "one.txt", &h, &info), 1);
  // "first item" is exactly 10 bytes long; a larger buffer would also take in bytes that follow
  // the item in the base.
  char buf[10];
  ASSERT_EQ(platform::native_read(h, buf, sizeof buf), 10);
  EXPECT_EQ(std::string(buf, 10), "first item");
  CloseBase_DOSHandle(h);

  ZenBaseFile f;
  ASSERT_EQ(OpenBase_PASFile(base.c_str(), "one.txt", &f, &info), 1);
  EXPECT_EQ(f.mode, ZEN_FILE_INPUT);
  EXPECT_EQ(f.record_size, 1u);
  ASSERT_EQ(platform::native_read(f.handle, buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), "first");
  CloseBase_PASFile(&f);
  EXPECT_EQ(f.mode, ZEN_FILE_CLOSED);

  EXPECT_EQ(OpenBase_PASStream(base.c_str(), "three.txt", &s, &info), 20);
  // s still holds the closed stream from above, so null here shows that a failed open overwrites
  // the caller's pointer. The handle below is set to -1 in the same way.
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(OpenBase_DOSHandle(base.c_str(), "three.txt", &h, &info), 20);
  EXPECT_EQ(h, -1);
  ASSERT_EQ(DeleteFile(base.c_str(), "one.txt"), 1);
  EXPECT_EQ(OpenBase_PASFile(base.c_str(), "one.txt", &f, &info), 20);
  EXPECT_EQ(f.mode, ZEN_FILE_CLOSED);
  // Closing a null stream must be harmless, so a caller may close whatever a failed open gave
  // back.
  CloseBase_PASStream(nullptr);
}

TEST_F(BaseOps, AddMultipleFilesCountsAndSkips) {
  const std::string base = dir.file("mm.zb");
  const std::string first = make_source("first.txt", "1");
  ASSERT_EQ(AddFile(base.c_str(), first.c_str(), nullptr), 1);
  const std::string x = make_source("x.txt", "xx"), y = make_source("y.txt", "yyy");
  const std::string missing = dir.file("missing.txt");
  const char* paths[] = {x.c_str(), missing.c_str(), y.c_str(), x.c_str(), first.c_str()};
  g_progress.clear();
  std::int32_t replaced = -1, added = -1;
  // The 4 is the last index, not the number of paths: five paths are handled. The missing file is
  // skipped without ending the batch and still counts as a progress step, giving 1 to 5.
  EXPECT_EQ(AddMultipleFiles(base.c_str(), paths, 4, &replaced, &added, note_progress), 3);
  EXPECT_EQ(added, 2);     // x, y
  EXPECT_EQ(replaced, 2);  // x again, first
  EXPECT_EQ(g_progress, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  TBaseFileInfo info;
  ASSERT_EQ(GetFile(base.c_str(), "x.txt", &info), 1);
  EXPECT_EQ(+info.size, 2);
  ASSERT_EQ(GetFile(base.c_str(), "y.txt", &info), 1);
  ASSERT_EQ(GetFile(base.c_str(), "first.txt", &info), 1);
  const std::string out = dir.file("y.out");
  ASSERT_EQ(ExtractFile(base.c_str(), "y.txt", out.c_str()), 1);
  EXPECT_EQ(read_file(out), "yyy");
  // The first copy of x was superseded inside the same batch.
  const std::string b = read_file(base);
  // A record is an 18-byte header followed by the data, and byte 3 of the header marks a
  // superseded copy. first.txt holds one byte, so its record takes 19 bytes and x.txt starts at
  // 1075 + 19 = 1094.
  EXPECT_EQ(b[1075 + 3], '\x01');            // first.txt's first copy
  EXPECT_EQ(b[1075 + 19 + 3], '\x01');       // x.txt, first copy
  // first.txt, x.txt and y.txt make three entries; the superseded copies keep their bytes in the
  // file but have no entry.
  EXPECT_EQ(i32_at(b, 43), 3);
  // Unlike AddFile, the batch call does not create a missing base. Both counters held 2 from the
  // call above and must be set to 0 even on this failure.
  EXPECT_EQ(AddMultipleFiles(dir.file("nobase.zb").c_str(), paths, 4, &replaced, &added, nullptr), 203);
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(added, 0);
}

TEST_F(BaseOps, FallbackOverConfiguredBases) {
  const std::string named = dir.file("named.zb"), five = dir.file("five.zb"), one = dir.file("one.zb");
  ASSERT_EQ(AddFile(named.c_str(), make_source("here.txt", "here").c_str(), nullptr), 1);
  ASSERT_EQ(AddFile(five.c_str(), make_source("there.txt", "in base five").c_str(), nullptr), 1);
  ASSERT_EQ(AddFile(one.c_str(), make_source("uno.txt", "in base one").c_str(), nullptr), 1);
  const std::string ini = dir.file("book.ini");
  write_file(ini, "[ZENTROBasePaths]\r\n1=" + one + "\r\n5=" + five + "\r\n");
  ASSERT_EQ(ReadINIFile(ini.c_str()), 1);

  TBaseFileInfo info;
  ASSERT_EQ(GetFile(named.c_str(), "there.txt", &info), 1);
  // where names the configured base that supplied the item, and 255 below means the base named in
  // the call. Any later read has to use where, since position is an offset in that file.
  EXPECT_EQ(+info.where, 5);
  const std::string out = dir.file("there.out");
  ASSERT_EQ(ExtractFile(named.c_str(), "there.txt", out.c_str()), 1);
  EXPECT_EQ(read_file(out), "in base five");
  IStream* s = nullptr;
  ASSERT_EQ(OpenBase_PASStream(named.c_str(), "there.txt", &s, &info), 1);
  EXPECT_EQ(read_stream(s, info.size), "in base five");
  CloseBase_PASStream(s);

  ASSERT_EQ(GetFile("", "uno.txt", &info), 1);  // empty base name: configured base 1
  EXPECT_EQ(+info.where, 1);
  ASSERT_EQ(GetFile(named.c_str(), "here.txt", &info), 1);
  EXPECT_EQ(+info.where, 255);
  EXPECT_EQ(GetFile(named.c_str(), "nowhere.txt", &info), 20);

  // An index base answers with its own kind byte and does not fall back.
  const std::string index = dir.file("index.zb");
  // info comes from a failed lookup, so the position stored here is only provisional. The lookup
  // in five.zb then supplies the real one, and the second call replaces the entry, hence its code
  // 2. 12 is the length of "in base five".
  ASSERT_EQ(AddIndexEntry(index.c_str(), "there.txt", entry(5, info.position, 12)), 1);
  ASSERT_EQ(GetFile(five.c_str(), "there.txt", &info), 1);
  ASSERT_EQ(AddIndexEntry(index.c_str(), "there.txt", entry(5, info.position, 12)), 2);
  ASSERT_EQ(GetFile(index.c_str(), "there.txt", &info), 1);
  EXPECT_EQ(+info.where, 5);
  const std::string out2 = dir.file("via-index.out");
  ASSERT_EQ(ExtractFile(index.c_str(), "there.txt", out2.c_str()), 1);
  EXPECT_EQ(read_file(out2), "in base five");
  // uno.txt is in configured base 1, so a fallback would have found it.
  EXPECT_EQ(GetFile(index.c_str(), "uno.txt", &info), 20);
  // An index entry naming an unconfigured base cannot be read.
  ASSERT_EQ(AddIndexEntry(index.c_str(), "lost", entry(9, 1093, 4)), 3);
  // The entry itself exists, but number 9 has no path. Extraction reports this as 203, while
  // opening a stream on the same entry answers 20.
  EXPECT_EQ(ExtractFile(index.c_str(), "lost", out2.c_str()), 203);
  EXPECT_EQ(OpenBase_PASStream(index.c_str(), "lost", &s, &info), 20);
}

TEST_F(BaseOps, CacheHoldsTwentyOneBases) {
  std::vector<std::string> bases;
  const std::string src = make_source("item.txt", "item");
  // One base more than the cache holds. The adds take up no slots, or the 21 lookups that follow
  // could not all succeed.
  for (int i = 0; i < 22; ++i) {
    bases.push_back(dir.file("c" + std::to_string(i) + ".zb"));
    ASSERT_EQ(AddFile(bases.back().c_str(), src.c_str(), nullptr), 1);
  }
  TBaseFileInfo info;
  for (int i = 0; i < 21; ++i) ASSERT_EQ(GetFile(bases[i].c_str(), "item.txt", &info), 1) << i;
  // A full cache gives the same 203 as an unreadable base, although this file is valid; nothing is
  // evicted to make room.
  EXPECT_EQ(GetFile(bases[21].c_str(), "item.txt", &info), 203);
  IStream* const* listing = nullptr;
  EXPECT_EQ(GetIndex(bases[21].c_str(), &listing), 302);
  // A cached one still answers; releasing one slot lets the next in.
  EXPECT_EQ(GetFile(bases[3].c_str(), "item.txt", &info), 1);
  // GetIndex on a cached base gives up its slot once the listing is built, which is why the next
  // lookup succeeds.
  ASSERT_EQ(GetIndex(bases[3].c_str(), &listing), 1);  // releases its slot
  EXPECT_EQ(GetFile(bases[21].c_str(), "item.txt", &info), 1);
}

TEST_F(BaseOps, BaseIdReadAndWrite) {
  const std::string base = dir.file("id.zb");
  ASSERT_EQ(AddFile(base.c_str(), make_source("i.txt", "i").c_str(), nullptr), 1);
  std::uint8_t id = 0;
  ASSERT_TRUE(GetBaseID(base.c_str(), &id));
  EXPECT_EQ(id, 1);
  TBaseFileInfo info;
  ASSERT_EQ(GetFile(base.c_str(), "i.txt", &info), 1);
  EXPECT_EQ(+info.where, 255);
  // Setting the id to 0 turns the file base into an index base. The lookup then answers with the
  // entry's own kind byte, 1, in place of 255.
  ASSERT_TRUE(SetBaseID(base.c_str(), 0));
  EXPECT_TRUE(IsZentrovistaIndex(base.c_str()));
  ASSERT_EQ(GetFile(base.c_str(), "i.txt", &info), 1);  // the cache saw the change
  EXPECT_EQ(+info.where, 1);
  // This is the magic without its final character, 20 bytes instead of 21, so a check that
  // accepted a prefix would fail here.
  const std::string plain = make_source("plain.bin", "ZENTROVISTA BASE 2.0");
  EXPECT_FALSE(IsZentrovistaBase(plain.c_str()));
  EXPECT_FALSE(GetBaseID(plain.c_str(), &id));
  EXPECT_FALSE(SetBaseID(plain.c_str(), 3));
  EXPECT_FALSE(IsZentrovistaBase(nullptr));
  EXPECT_FALSE(IsZentrovistaBase(dir.file("absent").c_str()));
}

// A host's own IStream (its class library's adapter) carries an item in: it
// stands at the item's bytes with the 18-byte file header in front of them.
TEST_F(BaseOps, AddFileTakesTheHostsStream) {
  const std::string base = dir.file("h.zb");
  std::string header(18, '\0');
  header.replace(0, 3, "TXT");
  header[12] = 0x20;  // archive
  header[14] = 5;     // size 5
  zen_test::MemoryIStream host(header + "hello");
  // AddFile is handed the stream at the data and has to step back 18 bytes to reach the header. No
  // file hosted.txt exists; with a stream, the second argument only supplies the name to store.
  host.pos = 18;
  EXPECT_EQ(AddFile(base.c_str(), "hosted.txt", &host), 1);
  IStream* s = nullptr;
  TBaseFileInfo info;
  ASSERT_EQ(OpenBase_PASStream(base.c_str(), "HOSTED.TXT", &s, &info), 1);
  EXPECT_EQ(read_stream(s, info.size), "hello");
  // The stream is a COM object: a second reference keeps it alive.
  EXPECT_EQ(s->AddRef(), 2u);
  CloseBase_PASStream(s);
  EXPECT_FALSE(platform::read_rest(s).empty());  // the rest of the base, still readable
  EXPECT_EQ(s->Release(), 0u);
  host.fail_reads = true;
  // The position is put back so that the failing read is the only difference from the add that
  // worked.
  host.pos = 18;
  EXPECT_EQ(AddFile(base.c_str(), "broken.txt", &host), 10);
}
