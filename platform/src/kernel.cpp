// Kernel services: string helpers and the debugger channel, which on Linux
// is the terminal's standard error.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "process.h"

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
