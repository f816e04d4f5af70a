// zenrun: runs one script against the reference host of hostsim/.
//
//   zenrun [--movie FILE] [--globals FILE] [--strict] [--push VALUE]... SCRIPT
//
// The globals script (compiled with the globals permission) runs first,
// with the reset flag, so that its declarations make the movie's global
// variables; SCRIPT then runs once (with the reset flag when there is no
// globals script). --push values (an integer, a real with a `.`, anything
// else as text) are pushed first to last as SCRIPT's parameters. Each
// `debugprint` line goes to `out`.
//
// Scripts are read by the script loader of hostsim/ (script_file.h): bare
// LF breaks are read as CR LF with a note on `err`, unless --strict.
// The movie file is the one zenc reads (hostsim/movie_file.h); its base,
// moviefile, program and fullname lines give the movie's locations.
//
// Exit status: 0 success; 1 a failed run ("run error CODE at POSITION:
// MESSAGE" on `err`); 2 a compile error ("FILE:POSITION: MESSAGE [NUMBER]")
// or a usage or file error.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace zenrun {

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zenrun
