// LookupDemo.exe [WORD]: one lookup of WORD (default apple) from the
// pointer into the sample dictionary book's script, printing each hop as
// it is seen. Exit 0 when the entry arrived, 1 with the reason otherwise.
#include <cstdio>
#include <string>

#include "lookup_trip.h"

int main(int argc, char** argv) {
  const std::string word = argc > 1 ? argv[1] : "apple";
  const lookuptrip::Book book = lookuptrip::sample_book();
  lookuptrip::LookupTrip trip([](const std::string& who, const std::string& what) {
    std::printf("%-8s %s\n", who.c_str(), what.c_str());
    std::fflush(stdout);
  });
  const bool done = trip.make_base(book.entries) && trip.start_server() && trip.open_book(book.script) &&
                    trip.look_up(word, 2) && trip.close_book();
  if (!done) {
    std::printf("failed: %s\n", trip.failure().c_str());
    return 1;
  }
  return 0;
}
