/*
 * Copies a movie file's contents into a reference host: first the starting property values,
 * converted by their declared types, then the file locations, with relative names resolved against
 * the movie file's folder.
 */
#include "movie_setup.h"

#include <cstdlib>

#include "interp/host_values.h"

namespace zenhost {
namespace {

// Empty, rooted and drive-letter names pass unchanged, so an unnamed location stays empty.
// Otherwise the folder keeps its separator: "films/a.txt" and "b.dat" give "films/b.dat".
std::string beside(const std::string& movie_path, const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return name;
  const std::size_t cut = movie_path.find_last_of("\\/");
  return cut == std::string::npos ? name : movie_path.substr(0, cut + 1) + name;
}

// The reader has checked the value against its type.
void set_initial(RefHost& host, const InitialValue& iv) {
  platform::Variant v;
  switch (value_kind(iv.vartype)) {
    case ValueKind::String:
      v.get().vt = VT_BSTR;
      v.get().bstrVal = zenprs::interp::widen_to_bstr(iv.text);
      break;
    case ValueKind::Real:
      v.get().vt = VT_R8;
      v.get().dblVal = std::strtod(iv.text.c_str(), nullptr);
      break;
    // Integer and untyped values both become 32-bit integers.
    default: {
      std::int32_t n = 0;
      parse_number(iv.text, n);
      v.get().vt = VT_I4;
      v.get().lVal = n;
      break;
    }
  }
  host.set_value(iv.member, iv.id, v.get());
}

}  // namespace

void set_up_movie(RefHost& host, const MovieFile& movie, const std::string& movie_path) {
  for (const InitialValue& iv : movie.values) set_initial(host, iv);
  // The values above apply even without a movie file; locations need its path.
  if (movie_path.empty()) return;
  const MovieLocations& l = movie.locations;
  auto& out = host.locations;
  out.base_file = beside(movie_path, l.base);
  out.program_file = beside(movie_path, l.program);
  out.movie_file = l.movie_file.empty() ? movie_path : beside(movie_path, l.movie_file);
  // Falls back to out.movie_file, which must therefore be filled first.
  out.full_movie_name = l.full_name.empty() ? out.movie_file : l.full_name;
}

}  // namespace zenhost
