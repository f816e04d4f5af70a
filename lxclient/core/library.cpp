/*
 * Creates the shared Library object on the first call to library().
 */
#include "library.h"

namespace lxclient {

Library& library() {
  static Library instance;
  return instance;
}

}  // namespace lxclient
