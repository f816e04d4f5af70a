/*
 * Runs one compile from source text to token list, and colours such a list for an editor.
 * compile_source prepares the shared CompileState, finds the global-variable table through the
 * info callback, lets a Parser pull tokens from the scanner and then takes the list the scanner
 * built. compile_code wraps it for a code object, attaching or freeing that list. The state holds
 * a single scanner, error and local table, so compiles must not overlap.
 */
#include "compiler/compiler.h"

#include "compiler/catalogue.h"
#include "compiler/constants.h"
#include "compiler/parser.h"

namespace zenprs {

const char* const kMissingSourceMessage =
    "Missing source code.\r\nThe code-block that is about to be parsed, do not contain any source "
    "code.\r\n(KeepSourceCode=FALSE ?)";

namespace {

void dispose_constant(TAVL::Value v) { delete reinterpret_cast<valuetype*>(v); }

// Asks the interpreter's info callback for the global-variable table of the
// compile's movie and score.
VarTable* ask_global_table(CompileState& st, const CompileParams& p) {
  // Without an info callback there is no table, which compile_source reports as kErrNoGlobalTable.
  if (!p.info) return nullptr;
  InfoRecord rec{};
  p.info(p.movie, p.score, kInfoGlobalTable, &rec);
  return st.global_tables.get(rec.s[0]);
}

}  // namespace

// The scanner is given keywords and error, which are declared before it and so are already
// constructed; the keyword table is filled only afterwards.
CompileState::CompileState() : constants(dispose_constant), scanner(keywords, error) {
  build_keyword_table(keywords);
  build_function_table(functions);
  build_statement_table(statements);
  build_constant_table(constants);
}

CompileOutcome compile_source(CompileState& st, CodeObject& code, const CompileParams& p,
                              TokenTypeEdit** list) {
  *list = nullptr;
  CompileOutcome out;
  if (!code.Source || !code.Source->has_text) throw E_ParseTimeError(kMissingSourceMessage, 0);

  st.error.clear();
  st.locals.clear();
  st.scanner.reset(code.Source->text.c_str(), st.colour);
  free_param_letters(code);

  VarTable* globals = ask_global_table(st, p);
  if (!globals) {
    out.position = 0;
    out.message = "internal error - no global-variable table for this movie and score";
    out.number = kErrNoGlobalTable;
    return out;
  }
  if (p.globals_allowed) globals->clear();

  bool ok;
  {
    Parser parser(st, code, p, *globals);
    ok = p.header_only ? parser.parse_header_only() : parser.parse_module();
  }
  // The slot counts are read before the locals are cleared, or local_slots would no longer reflect
  // this compile.
  out.local_slots = st.locals.used();
  out.global_slots = globals->used();
  st.locals.clear();

  TokenTypeEdit* built = st.scanner.take_list();
  // A source without a single token compiles to an empty list.
  if (!ok && !built && st.error.message.empty()) ok = true;

  *list = built;
  out.ok = ok;
  if (!ok) {
    out.position = st.scanner.token_start();
    out.message = st.error.message;
    out.number = st.error.number;
  }
  return out;
}

CompileOutcome compile_code(CompileState& st, CodeObject& code, const CompileParams& p) {
  // The old list is dropped and Head and Compiled are reset first, so an exception from
  // compile_source leaves the object uncompiled rather than pointing at freed nodes.
  drop_decoded(code);
  free_list(code.Head);
  code.Head = nullptr;
  code.Compiled = 0;
  TokenTypeEdit* list = nullptr;
  CompileOutcome out = compile_source(st, code, p, &list);
  if (out.ok && !p.header_only) {
    clean_list(list);
    code.Head = list;
    code.LocalSlots = out.local_slots;
    code.GlobalSlots = out.global_slots;
    code.Compiled = kCompiledFull;
  } else {
    free_list(list);
  }
  return out;
}

// Goes by the node's present kind: a name that declare turned into GlobalVar still gets the name
// class, like an Ident.
std::int32_t colour_class_of(NodeKind kind) {
  switch (kind) {
    case NodeKind::Ident:
    case NodeKind::FuncCall:
    case NodeKind::ProcCall:
    case NodeKind::GlobalVar:
    case NodeKind::CastRef:
    case NodeKind::Property:
      return kColourName;
    case NodeKind::KwVar:
    case NodeKind::KwInteger:
    case NodeKind::KwReal:
    case NodeKind::KwChar:
    case NodeKind::KwString:
    case NodeKind::KwBegin:
    case NodeKind::KwEnd:
    case NodeKind::KwIf:
    case NodeKind::KwThen:
    case NodeKind::KwElse:
    case NodeKind::KwWhile:
    case NodeKind::KwDo:
    case NodeKind::KwGlobal:
    case NodeKind::DotDot:
    case NodeKind::KwFor:
    case NodeKind::KwTo:
    case NodeKind::KwDownto:
      return kColourKeyword;
    case NodeKind::Number:
      return kColourNumber;
    case NodeKind::StringLit:
      return kColourString;
    default:
      return kColourOther;
  }
}

void colour_list(const TokenTypeEdit* first, ColourCallback colour) {
  if (!colour) return;
  for (const TokenTypeEdit* n = first; n; n = n->Next) {
    // The callback gets pointers to copies, so writing through them cannot change the node's span.
    std::int32_t a = n->StartPos, b = n->EndPos;
    colour(&a, &b, colour_class_of(n->Kind));
  }
}

}  // namespace zenprs
