// The program's compiled resources (the .res form of the resource script,
// embedded in the binary when it is linked) and lookups in them.
#ifndef GLYPHMERE_PLATFORM_RESOURCES_H
#define GLYPHMERE_PLATFORM_RESOURCES_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace glyphmere {

struct ResourceData {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// Resource types by their ordinals.
constexpr uint16_t kResourceString = 6;
constexpr uint16_t kResourceDialog = 5;

// Finds the resource of a type and name (an ordinal made with
// MAKEINTRESOURCEW, or a name, matched without regard to case). Of several
// languages, US English wins, then neutral, then the first found.
bool FindResourceData(uint16_t type, LPCWSTR name, ResourceData* found);

// The same lookup in a .res image other than the program's own (tests).
bool FindResourceDataIn(const unsigned char* image, size_t image_size,
                        uint16_t type, LPCWSTR name, ResourceData* found);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_RESOURCES_H
