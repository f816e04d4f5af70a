// The zbase commands. Each prints the operation's result code first (and
// its data after it) on `out`, and answers the exit status: 0 when the
// code means success, 1 otherwise.
#pragma once
#include <iosfwd>

int zbase_run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
