/*
 * Gathers the routine rows of the families into two arrays indexed by routine number, one for
 * functions and one for statements. The table is built on the first call to table() and stays
 * constant afterwards. A null name marks an empty row, which the lookups and the list of
 * unimplemented routines rely on. One statement number has two rows, so numbers and rows differ by
 * one after it.
 */
#include "routines/routine_table.h"

#include <string_view>

namespace zenprs {
namespace {

constexpr std::size_t kFunctionCount = Routine::kLastFunction - Routine::kFirstFunction + 1;
// One of the 2 makes the range inclusive, the other is the extra row of the shared number.
constexpr std::size_t kStatementCount = Routine::kLastStatement - Routine::kFirstStatement + 2;

// The statement row of a number (the numbers after the shared one sit one
// row further down).
std::size_t statement_row(std::int32_t number) {
  // If the shared number sits in row r, the next number goes to row r + 2, leaving r + 1 for the
  // second name.
  return static_cast<std::size_t>(number - Routine::kFirstStatement) +
         (number > Routine::kSharedStatement ? 1 : 0);
}

struct Table {
  Routine functions[kFunctionCount] = {};
  Routine statements[kStatementCount] = {};

  Table() {
    // The order of the families matters, since the first row to claim a number keeps it.
    for (RoutineList list : routines_of_families())
      for (std::size_t i = 0; i < list.count; ++i) place(list.rows[i]);
  }

  // A row whose number is out of range or already taken is a fault in a
  // family's list; routine_table_faults() reports it and the first row wins.
  void place(const Routine& r) {
    Routine* slot = nullptr;
    if (r.number >= Routine::kFirstFunction && r.number <= Routine::kLastFunction) {
      slot = &functions[r.number - Routine::kFirstFunction];
    } else if (r.number >= Routine::kFirstStatement && r.number <= Routine::kLastStatement) {
      // A third row with the shared number finds the second place taken and is reported as a
      // fault.
      std::size_t row = statement_row(r.number);
      // The shared number's second name takes the row after the first.
      if (r.number == Routine::kSharedStatement && statements[row].name) ++row;
      slot = &statements[row];
    }
    if (!slot || slot->name) {
      faults.push_back(std::string(r.name ? r.name : "?") + " (" + std::to_string(r.number) + ")");
      return;
    }
    *slot = r;
  }

  std::vector<std::string> faults;
};

const Table& table() {
  static const Table instance;
  return instance;
}

}  // namespace

// Counts commas plus one, so "a,b,c" gives 3; a comma inside a single argument's description would
// be counted as well.
std::size_t Routine::arg_count() const {
  std::string_view a(args ? args : "");
  if (a.empty()) return 0;
  std::size_t n = 1;
  for (char c : a) n += c == ',';
  return n;
}

const Routine* function_routines(std::size_t* count) {
  *count = kFunctionCount;
  return table().functions;
}

// The count includes both rows of the shared number, so an index here is not simply a number's
// offset.
const Routine* statement_routines(std::size_t* count) {
  *count = kStatementCount;
  return table().statements;
}

// For the shared number this gives the first row; the second is reached by walking
// statement_routines. The result points into the table, so it must not be freed.
const Routine* routine_by_number(std::int32_t number) {
  const Routine* r = nullptr;
  if (number >= Routine::kFirstFunction && number <= Routine::kLastFunction)
    r = &table().functions[number - Routine::kFirstFunction];
  else if (number >= Routine::kFirstStatement && number <= Routine::kLastStatement)
    r = &table().statements[statement_row(number)];
  return r && r->name ? r : nullptr;
}

std::vector<std::string> unimplemented_routines() {
  std::vector<std::string> out;
  std::size_t nf = 0, ns = 0;
  const Routine* f = function_routines(&nf);
  const Routine* s = statement_routines(&ns);
  // One index walks both arrays, functions first, with i - nf as the statement row.
  for (std::size_t i = 0; i < nf + ns; ++i) {
    const Routine& r = i < nf ? f[i] : s[i - nf];
    if (!r.name) {
      std::int32_t number = i < nf ? Routine::kFirstFunction + static_cast<std::int32_t>(i)
                                   : Routine::kFirstStatement + static_cast<std::int32_t>(i - nf);
      // Undoes the shift of statement_row: row r + 1 reports the shared number again, and r + 2
      // the number after it.
      if (i >= nf && number > Routine::kSharedStatement) --number;
      out.push_back("<no row> (" + std::to_string(number) + ")");
    } else if (r.impl.empty()) {
      out.push_back(std::string(r.name) + " (" + std::to_string(r.number) + ")");
    }
  }
  return out;
}

std::vector<std::string> routine_table_faults() { return table().faults; }

}  // namespace zenprs
