// The movie description zenrun reads (format in zenrun_cli.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "movie_model.h"

namespace zenrun {

struct InitialValue {
  std::int32_t member = 0;
  std::int32_t id = 0;
  std::int32_t vartype = 3;
  std::string text;
};

// The movie's locations as the movie file names them (empty: not named).
struct MovieLocations {
  std::string base, program, movie_file, full_name;
};

struct MovieFile {
  zenhost::MovieModel model;
  std::vector<InitialValue> values;
  MovieLocations locations;
};

// The model written in `text`; false with a message naming the line when
// the text is not a movie description.
bool parse_movie(const std::string& text, MovieFile& out, std::string& error);

// The book without a movie file: movie 1, one empty score "Main" (1).
MovieFile default_movie();

}  // namespace zenrun
