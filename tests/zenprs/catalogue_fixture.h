// Helpers for the routine catalogue tests: one variable of each type to pass
// as arguments and to take results, and a table case of a body compiled
// between `begin` and `end.` with its expected message, number and place.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "compiler_fixture.h"

namespace zenprs::testing {

// One variable per type letter: vi vr vc vs vo vl vw; va an Integer array.
inline const char* catalogue_decls() {
  return "var vi : integer; var vr : real; var vc : char; var vs : string;\r\n"
         "var vo : object; var vl : oleobject; var vw : widestring; var va[1..3] : integer;\r\n"
         "begin\r\n";
}

// An argument of the type with this letter.
inline std::string sample_of(char letter) { return std::string("v") + letter; }

struct CallCase {
  const char* body;     // statements between begin and end
  const char* message;  // null: compiles
  std::int32_t number;
  const char* at;       // error at the first occurrence of this text in the body (null: final `end`)
};

inline std::ostream& operator<<(std::ostream& o, const CallCase& c) { return o << c.body; }

class CatalogueTest : public CompilerTest {
 protected:
  // Compiles the declarations, the body and " end." (unless open_end: then
  // the text stops after the body).
  CompileOutcome compile_body(const std::string& body, std::int32_t owner = 0, bool open_end = false) {
    source = std::string(catalogue_decls()) + body + (open_end ? "" : " end.");
    return compile(source, false, owner);
  }

  std::int32_t body_offset() const { return static_cast<std::int32_t>(std::string(catalogue_decls()).size()); }

  // The node that starts at this index of the source, or null.
  const TokenTypeEdit* node_at(std::int32_t start) const {
    for (const TokenTypeEdit* n = head(); n; n = n->Next)
      if (n->StartPos == start) return n;
    return nullptr;
  }

  void check(const CallCase& c, std::int32_t owner = 0) {
    CompileOutcome r = compile_body(c.body, owner);
    if (!c.message) {
      EXPECT_TRUE(r.ok) << c.body << " -> " << r.message << " [" << r.number << "] at " << r.position;
      return;
    }
    EXPECT_FALSE(r.ok) << c.body;
    EXPECT_EQ(r.message, c.message) << c.body;
    EXPECT_EQ(r.number, c.number) << c.body;
    std::int32_t want = c.at ? body_offset() + static_cast<std::int32_t>(std::string(c.body).find(c.at))
                             : static_cast<std::int32_t>(source.size() - 4);
    EXPECT_EQ(r.position, want) << c.body;
  }

  std::string source;
};

}  // namespace zenprs::testing
