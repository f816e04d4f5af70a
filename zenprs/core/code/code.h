// The compiled form of a script: its own token list, re-kinded and linked by
// the parser, plus the code object that owns it.
//
// How the interpreter reads the list
// ----------------------------------
// One TokenTypeEdit per scanned token, in source order through Next. The
// parser changes Kind on some nodes and inserts a few synthetic ones; it
// never removes a node. Per kind (numbers are stored in saved code, never
// renumber):
//   Ident (1)          local variable (declaration or reference) / parameter /
//                      any other name. Code = 1-based local slot; Value = slot
//                      count on a declaration.
//   GlobalVar (40)     global declaration or reference. Code = 1-based slot
//                      in the movie's global table; Value = slot count (decl).
//   Number (26)        Value. Also a named numeric constant, a goto frame
//                      marker and the two synthetic numbers of a cast member.
//   StringLit (33)     Text. Also a named string constant.
//   RelOp (23)         Code 1 <, 2 >, 3 =, 4 <>, 5 <=, 6 >=.
//   MulOp (25)         Code 1 *, 2 /, 3 mod, 4 and, 5 div.
//   FuncCall (38)      Code = built-in function number (100..238); the
//                      argument tokens follow as scanned: ( args , ... ).
//   ProcCall (39)      Code = statement number (999..1039) or a function
//                      number when a function is called as a statement.
//   CastRef (41)       keyword `cast`, or a name the host resolved as a cast
//                      member; the latter is followed by the synthetic
//                      LBracket Number Comma Number RBracket, so both read
//                      as cast[first, second].member.
//   Property (42)      Code = host property id.   Method (49): host method id.
//   ScoreRef (48)      Text = score name (lower case), followed by Bang.
//   ObjMember (52)     Text = member name bound at run time.
//   CastObject (61)    Text = member name; Code is 0 after compiling and may
//                      be used by the interpreter as a cache.
//   LocalObjVar (64), LocalOleVar (65), GlobalObjVar (66), GlobalOleVar (67):
//                      Code = slot of an Object/OLEObject variable before `.`.
// Text is kept after a successful compile only for StringLit, ScoreRef,
// ObjMember and CastObject; Value on other nodes is a stale copy of the last
// number scanned and carries no meaning.
//
// Jump links (set by the parser; the node "after" a construct is the first
// token following it):
//   KwIf      -> node after the THEN statement (the KwElse node if any)
//   KwElse    -> (of an if) node after the ELSE statement
//   KwWhile   -> node after the loop body      KwFor -> node after the body
//   KwCase    -> node after the case's `end`
//   first node of each case label value -> node after the `,` or `..` that
//             follows it, or for the last value of a branch, the node after
//             the `;` that ends the branch (next label, `else` or `end`)
//   KwElse    -> (in a case) node after the `;` ending the else branch
//   KwTry     -> node after the try statement (the KwExcept node if any)
//   KwExcept  -> node after the except statement
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zenprs {

namespace engine {
class DecodedCode;
}

enum class NodeKind : std::uint8_t {
  Ident = 1,
  Comma = 2,
  KwVar = 3,
  Colon = 4,
  Semicolon = 5,
  KwInteger = 6,
  KwReal = 7,
  KwChar = 8,
  KwString = 9,
  KwObject = 10,
  KwOleObject = 11,
  KwWideString = 12,
  KwBegin = 14,
  KwEnd = 15,
  Assign = 17,
  KwIf = 18,
  KwThen = 19,
  KwElse = 20,
  KwWhile = 21,
  KwDo = 22,
  RelOp = 23,
  KwOr = 24,
  MulOp = 25,
  Number = 26,
  LParen = 27,
  RParen = 28,
  KwNot = 29,
  Plus = 30,
  Minus = 31,
  Dot = 32,
  StringLit = 33,
  KwGlobal = 34,
  LBracket = 35,
  RBracket = 36,
  DotDot = 37,
  FuncCall = 38,
  ProcCall = 39,
  GlobalVar = 40,
  CastRef = 41,
  Property = 42,
  KwFor = 43,
  KwTo = 44,
  KwDownto = 45,
  Bang = 47,
  ScoreRef = 48,
  Method = 49,
  KwProcedure = 50,
  KwCallingCast = 51,
  ObjMember = 52,
  KwCase = 53,
  KwOf = 54,
  KwType = 55,
  CastObject = 61,
  KwTry = 62,
  KwExcept = 63,
  LocalObjVar = 64,
  LocalOleVar = 65,
  GlobalObjVar = 66,
  GlobalOleVar = 67,
};

// True for the kinds a node may have (1..67 less the gaps).
bool is_valid_node_kind(int kind);
// The kind's name as used above ("Ident", "KwIf", ...); "?" when invalid.
const char* node_kind_name(int kind);

// Relational and multiplicative operator codes.
enum RelOpCode : std::int32_t { kRelLess = 1, kRelGreater, kRelEqual, kRelNotEqual, kRelLessEq, kRelGreaterEq };
enum MulOpCode : std::int32_t { kMulTimes = 1, kMulDivide, kMulMod, kMulAnd, kMulDiv };

// One node of a code list.
struct TokenTypeEdit {
  NodeKind Kind = NodeKind::Ident;
  std::int16_t Index = 0;  // used only while saving and loading code
  double Value = 0.0;
  std::string Text;
  std::int32_t Code = 0;
  TokenTypeEdit* Next = nullptr;
  TokenTypeEdit* Jump = nullptr;
  // Character indexes into the source, full width: a long script keeps
  // exact positions for error reports and the debugger (saved code holds
  // no positions, so the width is free to choose).
  std::int32_t StartPos = 0;  // index of the token's first character
  std::int32_t EndPos = 0;    // index just past its last character
  // Set when a run rewrote this ObjMember into a Property (keep-alias): the
  // id is a cache of this session, and saving writes the name back.
  bool RunTimeAlias = false;
};

// Frees the node and every node after it (iteratively: lists can be long).
void free_list(TokenTypeEdit* first);

// True for the kinds whose Text survives a successful compile.
bool keeps_text(NodeKind kind);

// Clears Text on every node whose kind does not keep it.
void clean_list(TokenTypeEdit* first);

// Number of nodes from first to the end.
std::size_t list_length(const TokenTypeEdit* first);

// Shared source text: a heap copy of the script and a reference count.
struct SourceText {
  std::string text;
  bool has_text = true;  // false when the code object was made from a null text
  std::int32_t refs = 1;
};

enum : std::uint8_t { kHeaderFlagProcedure = 50, kCompiledFull = 255 };

// The code object a host holds as a handle.
struct CodeObject {
  TokenTypeEdit* Head = nullptr;       // none when not compiled
  SourceText* Source = nullptr;        // none when dropped or loaded from saved code
  std::uint8_t HeaderFlag = 0;         // 50 when the script has a procedure(...) header
  char* ParamLetters = nullptr;        // owned, zero-terminated; one letter per parameter
  std::int32_t Owner = 0;              // host handle of the object `me` denotes
  std::int32_t LocalSlots = 0;
  std::int32_t GlobalSlots = 0;
  std::uint8_t Running = 0;            // nonzero while interpreted
  std::uint8_t Compiled = 0;           // 255 when Head holds a complete compiled list
  // The engine's decoded form of Head, made on the first run; dropped
  // (drop_decoded) whenever Head is replaced or a node of it rewritten.
  // A run holds its own reference, so dropping during a run is safe.
  std::shared_ptr<engine::DecodedCode> Decoded;
};

// Forgets the decoded form of the object's list.
inline void drop_decoded(CodeObject& code) { code.Decoded.reset(); }

// A new code object owning a fresh source record (a record without text
// when text is null); everything else zero.
CodeObject* create_code(std::int32_t owner, const char* text);
CodeObject* create_code(std::int32_t owner, std::string_view text);

// A new, uncompiled object sharing src's source record (count + 1), with a
// copy of HeaderFlag and ParamLetters and the given owner.
CodeObject* copy_code(const CodeObject& src, std::int32_t owner);

// Drops the code object's reference to its source text (freeing the record
// with the last reference) and clears the pointer.
void release_source(CodeObject& code);

// Replaces ParamLetters with a copy of letters (none when letters is empty).
void set_param_letters(CodeObject& code, std::string_view letters);
void free_param_letters(CodeObject& code);

// Destroys the object and clears the handle; refused (returns false, the
// object left intact) while the object is Running. Null is a no-op (true).
bool destroy_code(CodeObject*& code);

// The source text of the object, or null when there is none.
const char* source_of(const CodeObject* code);

}  // namespace zenprs
