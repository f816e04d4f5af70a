// Without a system imaging component: Windows bitmaps only.
#include "platform/picture.h"

namespace platform {

bool decode_picture(const void* data, std::size_t size, Picture& out) { return decode_bmp(data, size, out); }

}  // namespace platform
