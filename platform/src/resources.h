// The program's compiled resources (the .res form of the resource script,
// embedded in the binary when it is linked) and lookups in them.
#ifndef GLYPHMERE_PLATFORM_RESOURCES_H
#define GLYPHMERE_PLATFORM_RESOURCES_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>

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

// One entry of a .res image: its type and name when they are ordinals
// (is_ordinal false for a name given as a string), its language, its data.
struct ResourceEntry {
  bool type_is_ordinal = false;
  uint16_t type = 0;
  bool name_is_ordinal = false;
  uint16_t name = 0;
  uint16_t language = 0;
  ResourceData data;
};

// Visits the entries of a .res image in their order. False when the image is
// damaged; the entries before the damage have been visited.
bool ForEachResourceIn(const unsigned char* image, size_t image_size,
                       const std::function<void(const ResourceEntry&)>& visit);

// LoadStringW's reading of string `id` from the string blocks of a .res
// image: the same result, buffer contents and return value as LoadStringW
// gives for the program's own image.
int LoadStringFrom(const unsigned char* image, size_t image_size, UINT id,
                   LPWSTR buffer, int size);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_RESOURCES_H
