// Kernel services: string helpers, the Windows directory, the debugger
// channel (the terminal's standard error on Linux) and the process's command
// line.
#include "kernel.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef GLYPHMERE_WINDOWS_DIR
#define GLYPHMERE_WINDOWS_DIR "/mnt/c/Windows"
#endif

extern "C" int WINAPI lstrlenW(LPCWSTR string) {
  if (string == nullptr) return 0;
  int length = 0;
  while (string[length] != 0) length++;
  return length;
}

extern "C" LPSTR WINAPI lstrcatA(LPSTR destination, LPCSTR source) {
  if (destination == nullptr || source == nullptr) return nullptr;
  return std::strcat(destination, source);
}

// The Windows directory is named by WINDIR, as on Windows, where the system
// sets it; without it, the folder the program was built with (by default
// where WSL mounts the Windows drive). The fonts folder fallback then finds
// <dir>/Fonts/tahoma.ttf. As on Windows, the result is the length copied
// without the terminating zero or, when the buffer is too small, the size
// needed including it (the buffer untouched).
extern "C" UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  const char* directory = std::getenv("WINDIR");
  if (directory == nullptr || directory[0] == '\0')
    directory = GLYPHMERE_WINDOWS_DIR;
  UINT length = static_cast<UINT>(std::strlen(directory));
  if (buffer == nullptr || size <= length) return length + 1;
  std::memcpy(buffer, directory, length + 1);
  return length;
}

extern "C" void WINAPI OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

namespace {
char program_name[] = "glyphmere";
char* default_argv[] = {program_name, nullptr};
int process_argc = 1;
char** process_argv = default_argv;
}  // namespace

void glyphmere::SetProcessArguments(int argc, char** argv) {
  process_argc = argc;
  process_argv = argv;
}

int& glyphmere::ProcessArgc() { return process_argc; }

char** glyphmere::ProcessArgv() { return process_argv; }
