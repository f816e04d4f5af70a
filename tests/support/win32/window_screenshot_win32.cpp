/*
 * Captures a window by copying its rectangle from the screen into a memory bitmap, reading that
 * back as 24-bit rows and writing headers and pixels to a file. Since the source is the screen,
 * anything covering the window appears in the picture too.
 */
#include <windows.h>

#include "window_screenshot.h"

namespace zentest {

bool write_window_bmp(void* window, const std::string& path) {
  RECT r;
  if (!GetWindowRect(static_cast<HWND>(window), &r)) return false;
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context, so the old object
  // goes back first.
  SelectObject(memory, old);
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = w;
  // A positive height makes GetDIBits deliver the bottom row first.
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  // Rows are padded to 4 bytes: a width of 101 takes 303 bytes and a stride of 304.
  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  std::string pixels(stride * static_cast<DWORD>(h), '\0');
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), &pixels[0], reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER file = {};
  // Stored little-endian, this becomes the letters BM.
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
                  WriteFile(out, &info, sizeof info, &written, nullptr) &&
                  WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
  CloseHandle(out);
  return ok;
}

std::string screenshot_folder(const char* variable) {
  char folder[MAX_PATH] = "";
  // Zero comes back for an unset variable and for an empty one alike.
  if (!GetEnvironmentVariableA(variable, folder, MAX_PATH)) return "";
  return folder;
}

}  // namespace zentest
