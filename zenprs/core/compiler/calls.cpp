// Built-in routine calls: the hand-off from the statement and expression
// parsers to the routine catalogue. Until the catalogue's tables are
// filled, every name is unknown.
#include "compiler/parser.h"

namespace zenprs {

bool Parser::function_call(TokenTypeEdit* name, valuetype& result) {
  std::string key = name->Text;
  if (!st_.functions.Find(key)) return fail("No such function", kErrNotDeclared);
  return fail("No such function", kErrNotDeclared);
}

bool Parser::procedure_call(TokenTypeEdit* name) {
  return fail("No such procedure!", kErrNoProcedure);
}

}  // namespace zenprs
