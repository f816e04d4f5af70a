// zenc: the script compiler from the command line. The program is a thin
// main() around zenc_run, so that tests drive it in-process too.
#pragma once
#include <ostream>

// Exit codes: 0 compiled, 1 wrong usage, 2 compile error, 3 unreadable
// input, 4 the saved code could not be written.
int zenc_run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
