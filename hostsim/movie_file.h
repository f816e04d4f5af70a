// The movie file: a plain-text description of the book a script is compiled
// and run in, read by zenc and zenrun alike. One item per line:
//
//   # a comment (also after an item)
//   movie HANDLE                        the movie handle (default 1)
//   score NAME HANDLE                   a score; the first one is the score
//                                       scripts are compiled and run in
//   member NAME HANDLE FRAME CHANNEL    a cast member of the last score
//   property NAME ID [TYPE [VALUE]]     of the last member. TYPE is int,
//                                       real, string or an OLE variant type
//                                       (2 3 11 17 Integer, 4 5 Real, 8 256
//                                       String, others untyped; default 3);
//                                       VALUE, the rest of the line, is the
//                                       value a run starts with
//   method NAME ID [LETTERS]            of the last member; LETTERS one per
//                                       parameter from i r c s o l w (none
//                                       when omitted), or - when the host
//                                       reports no parameter list
//   marker NAME FRAME                   a frame marker of the last score
//   base FILE                           the movie's archive base
//   moviefile FILE                      the movie file (default: this file)
//   program FILE                        the player's program file
//   fullname NAME                       the full movie name (default: the
//                                       movie file's name)
//
// Words are separated by blanks or tabs; names compare case-insensitively
// and are unique where they are looked up (scores; members of a score;
// properties and methods of a member), as are score and member handles and
// the property ids and method ids of a member.
// FILE and the full name run to the end of the line. A number is a decimal
// 32-bit integer (an optional minus sign and digits; leading zeros are
// still decimal) or 0x and one to eight hexadecimal digits, taken as the
// 32-bit pattern (0xFFFFFFFF is -1). Without any score the movie has one
// empty score, Main (1).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "movie_model.h"

namespace zenhost {

// A property's value when a run starts, as the movie file writes it.
struct InitialValue {
  std::int32_t member = 0;  // member handle
  std::int32_t id = 0;      // property id
  std::int32_t vartype = 3;
  std::string text;
};

// The movie's locations as the movie file names them (empty: not named).
struct MovieLocations {
  std::string base, program, movie_file, full_name;
};

struct MovieFile {
  MovieModel model;
  std::vector<InitialValue> values;
  MovieLocations locations;
};

// What a property's variant type holds: 2 3 11 17 Integer, 4 5 Real, 8 256
// String; any other type has no fixed type.
enum class ValueKind { Integer, Real, String, Untyped };
ValueKind value_kind(std::int32_t vartype);

// The book without a movie file: movie 1, one empty score Main (1).
MovieFile default_movie();

// A number in the movie file's form (above).
bool parse_number(std::string_view word, std::int32_t& out);

// Reads the text; false with a message "LINE: what is wrong" on error
// (LINE counts from 1).
bool read_movie(std::string_view text, MovieFile& out, std::string& error);

// Writes the movie in the form read_movie reads back to the same movie;
// false with a message when a name or value cannot be written (a blank or
// # inside a name, a line break or # in a value).
bool write_movie(const MovieFile& movie, std::string& text, std::string& error);

}  // namespace zenhost
