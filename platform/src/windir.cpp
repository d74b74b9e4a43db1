// The Windows directory of the Linux program: a folder fixed when the program
// is built (by default where WSL mounts the Windows drive), so that the fonts
// folder fallback finds <dir>/Fonts/tahoma.ttf.
#include <windows.h>

#include <cstring>

#ifndef GLYPHMERE_WINDOWS_DIR
#define GLYPHMERE_WINDOWS_DIR "/mnt/c/Windows"
#endif

// As on Windows: the length copied without the terminating zero, or, when the
// buffer is too small, the size needed including it (the buffer untouched).
extern "C" UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  static const char directory[] = GLYPHMERE_WINDOWS_DIR;
  UINT length = (UINT)std::strlen(directory);
  if (buffer == nullptr || size <= length) return length + 1;
  std::memcpy(buffer, directory, length + 1);
  return length;
}
