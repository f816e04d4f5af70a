// A reference host set up as a movie file describes it: the movie's
// locations and the values its properties start with.
#pragma once
#include <string>

#include "movie_file.h"
#include "ref_host.h"

namespace zenhost {

// Relative file names of the movie file are taken from its folder
// (`movie_path`; empty: the book has no movie file and no locations).
void set_up_movie(RefHost& host, const MovieFile& movie, const std::string& movie_path);

}  // namespace zenhost
