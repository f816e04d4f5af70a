/*
 * Creates, shares and destroys code objects and looks after their token lists. An object owns its
 * list and parameter letters alone, but copies share one source record through a reference count,
 * which the last release_source brings to zero and frees. The count is a plain integer, so objects
 * sharing a source must not be copied or released from several threads at once. destroy_code
 * undoes all of this and refuses while the object is running.
 */
#include "code/code.h"

#include <cstring>

namespace zenprs {

namespace {

// The position in the table is the kind number, so entry 18 is "KwIf". Null marks a number that is
// not a kind, and is_valid_node_kind depends on it; adding or dropping an entry would shift all
// later names.
const char* const kKindNames[68] = {
    nullptr,        "Ident",       "Comma",        "KwVar",        "Colon",      "Semicolon",
    "KwInteger",    "KwReal",      "KwChar",       "KwString",     "KwObject",   "KwOleObject",
    "KwWideString", nullptr,       "KwBegin",      "KwEnd",        nullptr,      "Assign",
    "KwIf",         "KwThen",      "KwElse",       "KwWhile",      "KwDo",       "RelOp",
    "KwOr",         "MulOp",       "Number",       "LParen",       "RParen",     "KwNot",
    "Plus",         "Minus",       "Dot",          "StringLit",    "KwGlobal",   "LBracket",
    "RBracket",     "DotDot",      "FuncCall",     "ProcCall",     "GlobalVar",  "CastRef",
    "Property",     "KwFor",       "KwTo",         "KwDownto",     nullptr,      "Bang",
    "ScoreRef",     "Method",      "KwProcedure",  "KwCallingCast", "ObjMember", "KwCase",
    "KwOf",         "KwType",      nullptr,        nullptr,        nullptr,      nullptr,
    nullptr,        "CastObject",  "KwTry",        "KwExcept",     "LocalObjVar", "LocalOleVar",
    "GlobalObjVar", "GlobalOleVar",
};

}  // namespace

// The range is tested first because it guards the table index; kinds read from elsewhere may be
// out of bounds.
bool is_valid_node_kind(int kind) { return kind >= 1 && kind <= 67 && kKindNames[kind] != nullptr; }

const char* node_kind_name(int kind) { return is_valid_node_kind(kind) ? kKindNames[kind] : "?"; }

void free_list(TokenTypeEdit* first) {
  while (first) {
    // The link is read before the delete, since the node is gone afterwards.
    TokenTypeEdit* next = first->Next;
    delete first;
    first = next;
  }
}

bool keeps_text(NodeKind kind) {
  return kind == NodeKind::StringLit || kind == NodeKind::ScoreRef || kind == NodeKind::ObjMember ||
         kind == NodeKind::CastObject;
}

void clean_list(TokenTypeEdit* first) {
  for (TokenTypeEdit* n = first; n; n = n->Next) {
    if (!keeps_text(n->Kind)) {
      n->Text.clear();
      // Clearing alone usually keeps the buffer allocated; this asks for the memory to be given
      // back.
      n->Text.shrink_to_fit();
    }
  }
}

std::size_t list_length(const TokenTypeEdit* first) {
  std::size_t n = 0;
  for (; first; first = first->Next) ++n;
  return n;
}

CodeObject* create_code(std::int32_t owner, const char* text) {
  auto* code = new CodeObject;
  code->Source = new SourceText;
  if (text)
    code->Source->text = text;
  else
    code->Source->has_text = false;
  code->Owner = owner;
  return code;
}

CodeObject* create_code(std::int32_t owner, std::string_view text) {
  auto* code = new CodeObject;
  code->Source = new SourceText;
  // The text is a zero-terminated string at every boundary: whatever follows
  // an embedded zero is not part of the script.
  const void* zero = std::memchr(text.data(), 0, text.size());
  // For the five characters "ab", zero, "cd" the zero is found at offset 2, so n is 2 and "ab" is
  // stored.
  std::size_t n = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()) : text.size();
  code->Source->text.assign(text.data(), n);
  code->Owner = owner;
  return code;
}

void set_param_letters(CodeObject& code, std::string_view letters) {
  // The old letters are freed before the new ones are copied, so letters must not point into this
  // object's own ParamLetters.
  free_param_letters(code);
  if (letters.empty()) return;
  code.ParamLetters = new char[letters.size() + 1];
  std::memcpy(code.ParamLetters, letters.data(), letters.size());
  code.ParamLetters[letters.size()] = '\0';
}

void free_param_letters(CodeObject& code) {
  delete[] code.ParamLetters;
  code.ParamLetters = nullptr;
}

CodeObject* copy_code(const CodeObject& src, std::int32_t owner) {
  auto* code = new CodeObject;
  code->Source = src.Source;
  if (code->Source) ++code->Source->refs;
  code->HeaderFlag = src.HeaderFlag;
  // The letters are duplicated, not shared, because each object deletes its own array.
  if (src.ParamLetters) set_param_letters(*code, src.ParamLetters);
  code->Owner = owner;
  return code;
}

void release_source(CodeObject& code) {
  SourceText* s = code.Source;
  code.Source = nullptr;
  if (s && --s->refs <= 0) delete s;
}

bool destroy_code(CodeObject*& code) {
  if (!code) return true;
  // Tested before anything is released, so a refused object stays whole for the run that is using
  // it.
  if (code->Running) return false;
  release_source(*code);
  free_param_letters(*code);
  drop_decoded(*code);
  free_list(code->Head);
  delete code;
  code = nullptr;
  return true;
}

const char* source_of(const CodeObject* code) {
  if (!code || !code->Source || !code->Source->has_text) return nullptr;
  // The pointer belongs to the source record and is valid only until that record is freed or its
  // text changed.
  return code->Source->text.c_str();
}

}  // namespace zenprs
