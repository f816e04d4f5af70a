// The movie description zenc compiles against: the scores, cast members,
// properties, methods and frame markers a host player would answer the
// compiler's name requests from. A plain text file, one item per line:
//
//   # a comment (also after an item)
//   movie HANDLE                        the movie handle (default 1)
//   score NAME HANDLE                   a score; the first one is the score
//                                       scripts are compiled against
//   member NAME HANDLE FRAME CHANNEL    a cast member of the last score
//   property NAME ID [VARTYPE]          of the last member; VARTYPE is the
//                                       OLE variant type of its value:
//                                       2 3 11 17 Integer, 4 5 Real,
//                                       8 256 String (default 3), or one
//                                       of int, real, string followed by
//                                       an initial value that is ignored
//                                       (zenrun's movie files read as is)
//   method NAME ID [LETTERS]            of the last member; LETTERS one per
//                                       parameter from i r c s o l w (none
//                                       when omitted), or - when the host
//                                       reports no parameter list
//   marker NAME FRAME                   a frame marker of the last score
//
// Words are separated by blanks or tabs; names compare case-insensitively;
// numbers are decimal (or 0x hexadecimal) 32-bit integers.
#pragma once
#include <string>

#include "movie_model.h"

namespace zenc {

// Parses the text; false with a message "LINE: what is wrong" on error.
bool parse_movie(const std::string& text, zenhost::MovieModel& model, std::string& error);

}  // namespace zenc
