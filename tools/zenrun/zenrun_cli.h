// zenrun: runs one script against the reference host.
//
//   zenrun [--movie FILE] [--globals FILE] [--push VALUE]... SCRIPT
//
// The globals script (compiled with the globals permission) runs first,
// with the reset flag, so that its declarations make the movie's global
// variables; SCRIPT then runs once (with the reset flag when there is no
// globals script). --push values (an integer, a real with a `.`, anything
// else as text) are pushed first to last as SCRIPT's parameters. Each
// `debugprint` line goes to `out`.
//
// Script files may use bare LF line breaks; they are read as CR LF (the
// player's own form), and positions count the CR LF breaks.
//
// Exit status: 0 success; 1 a failed run ("run error CODE at POSITION:
// MESSAGE" on `err`); 2 a compile error ("FILE:POSITION: MESSAGE [NUMBER]")
// or a usage or file error.
//
// The movie file describes the book the script runs in, one entry a line
// (# starts a comment; names are case-insensitive):
//   movie HANDLE
//   score NAME HANDLE
//   member NAME HANDLE FRAME CHANNEL          (in the last score)
//   property NAME ID int|real|string [VALUE]  (of the last member)
//   method NAME ID [LETTERS]                  (of the last member; i r c s o l w)
//   marker NAME FRAME                         (of the last score)
//   base FILE        the movie's archive base (info 10045: getbasedir,
//                    getbasename, getresourcestring, asltodir)
//   moviefile FILE   the movie file (info 10086: getmoviedir); default: the
//                    movie file itself
//   program FILE     the player's program file (info 10085: getexedir);
//                    default: none
//   fullname NAME    the full movie name (info 10139: getfullmoviename);
//                    default: the movie file's name
// FILE and NAME run to the end of the line; a relative FILE is taken from
// the movie file's folder.
// Without a movie file the book is movie 1 with one empty score "Main" (1)
// and no locations.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace zenrun {

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zenrun
