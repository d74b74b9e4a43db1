// Windows paths on a POSIX file system.
#ifndef GLYPHMERE_PLATFORM_PATHS_H
#define GLYPHMERE_PLATFORM_PATHS_H

#include <string>

namespace glyphmere {

// The path with every '\\' turned into '/'.
std::string NativePath(const char* path);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_PATHS_H
