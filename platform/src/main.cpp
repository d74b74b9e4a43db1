// The Linux program's entry: hands control to WinMain as the Windows start-up
// code would. The command line is kept for the toolkit only; WinMain gets an
// empty one and ignores it anyway.
#include <windows.h>

#include "kernel.h"

int main(int argc, char** argv) {
  glyphmere::SetProcessArguments(argc, argv);
  static int module;
  char command_line[] = "";
  return WinMain(reinterpret_cast<HINSTANCE>(&module), nullptr, command_line,
                 SW_SHOWDEFAULT);
}
