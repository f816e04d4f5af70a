// libFuzzer entry: the movie file reader on arbitrary bytes, and the writer
// on whatever it reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "movie_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zenhost::MovieFile movie, again;
  std::string error, written, rewritten;
  if (!zenhost::read_movie(text, movie, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  // A name read from a line may hold bytes the writer refuses (a NUL, a
  // CR inside a word); what it writes must read back to the same text.
  if (!zenhost::write_movie(movie, written, error)) return 0;
  if (!zenhost::read_movie(written, again, error)) std::abort();
  if (!zenhost::write_movie(again, rewritten, error) || rewritten != written) std::abort();
  return 0;
}
