// The kernel service's own calls for the rest of the layer: the process's
// command line as main() received it, kept for the toolkit (which wants argc
// and argv for the life of its application object), and the translation of
// the program's Windows paths to the file system's.
#ifndef GLYPHMERE_PLATFORM_KERNEL_H
#define GLYPHMERE_PLATFORM_KERNEL_H

#include <string>

namespace glyphmere {

void SetProcessArguments(int argc, char** argv);
int& ProcessArgc();
char** ProcessArgv();

// The path with every '\\' turned into '/'.
std::string NativePath(const char* path);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_KERNEL_H
