// Resources of the Linux program. The resource script is compiled to the
// standard .res form, a run of entries each made of a header (sizes, type,
// name, language) and the data, both padded to four bytes; the build embeds
// those bytes, and this file reads them as the Windows loader reads the
// resource section.
#include "resources.h"

#include <cstring>

extern "C" const unsigned char glyphmere_resource_data[];
extern "C" const size_t glyphmere_resource_size;

namespace glyphmere {
namespace {

constexpr uint16_t kLanguageUsEnglish = 0x0409;

uint16_t ReadWord(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadDword(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A type or name field of an entry header: 0xFFFF and an ordinal, or a
// zero-terminated UTF-16 string. Advances *offset past it; false when it runs
// past `end`.
struct Id {
  bool is_ordinal = true;
  uint16_t ordinal = 0;
  const unsigned char* name = nullptr;  // UTF-16LE, zero-terminated
};

bool ReadId(const unsigned char* image, size_t end, size_t* offset, Id* id) {
  if (*offset + 2 > end) return false;
  if (ReadWord(image + *offset) == 0xFFFF) {
    if (*offset + 4 > end) return false;
    id->is_ordinal = true;
    id->ordinal = ReadWord(image + *offset + 2);
    *offset += 4;
    return true;
  }
  id->is_ordinal = false;
  id->name = image + *offset;
  while (true) {
    if (*offset + 2 > end) return false;
    uint16_t unit = ReadWord(image + *offset);
    *offset += 2;
    if (unit == 0) return true;
  }
}

uint16_t Upper(uint16_t unit) {
  return (unit >= 'a' && unit <= 'z') ? static_cast<uint16_t>(unit - 32) : unit;
}

bool Matches(const Id& id, LPCWSTR wanted) {
  if (IS_INTRESOURCE(wanted))
    return id.is_ordinal &&
           id.ordinal ==
               static_cast<uint16_t>(reinterpret_cast<UINT_PTR>(wanted));
  if (id.is_ordinal) return false;
  for (size_t i = 0;; i++) {
    uint16_t unit = ReadWord(id.name + 2 * i);
    if (Upper(unit) != Upper(static_cast<uint16_t>(wanted[i]))) return false;
    if (unit == 0) return true;
  }
}

size_t AlignDword(size_t value) {
  return (value + 3) & ~static_cast<size_t>(3);
}

// The walk over the entries: each entry's header checked against the image
// before anything in it is read. Calls visit(entry, name id) for each entry;
// false on the first damaged one.
template <typename Visit>
bool WalkResources(const unsigned char* image, size_t image_size, Visit visit) {
  size_t offset = 0;
  while (offset + 8 <= image_size) {
    uint32_t data_size = ReadDword(image + offset);
    uint32_t header_size = ReadDword(image + offset + 4);
    if (header_size < 16 || header_size > image_size - offset ||
        data_size > image_size - offset - header_size)
      return false;  // a damaged image: trust nothing in it
    size_t header_end = offset + header_size;
    size_t field = offset + 8;
    Id entry_type, entry_name;
    if (!ReadId(image, header_end, &field, &entry_type) ||
        !ReadId(image, header_end, &field, &entry_name))
      return false;
    field = AlignDword(field);
    // DataVersion, then MemoryFlags and LanguageId.
    if (field + 8 > header_end) return false;
    ResourceEntry entry;
    entry.type_is_ordinal = entry_type.is_ordinal;
    entry.type = entry_type.ordinal;
    entry.name_is_ordinal = entry_name.is_ordinal;
    entry.name = entry_name.ordinal;
    entry.language = ReadWord(image + field + 6);
    entry.data.data = image + header_end;
    entry.data.size = data_size;
    visit(entry, entry_name);
    offset = AlignDword(header_end + data_size);
  }
  return true;
}

}  // namespace

bool ForEachResourceIn(const unsigned char* image, size_t image_size,
                       const std::function<void(const ResourceEntry&)>& visit) {
  return WalkResources(
      image, image_size,
      [&](const ResourceEntry& entry, const Id&) { visit(entry); });
}

bool FindResourceDataIn(const unsigned char* image, size_t image_size,
                        uint16_t type, LPCWSTR name, ResourceData* found) {
  ResourceData best;
  int best_rank = 0;  // 3 US English, 2 neutral, 1 any other
  bool whole = WalkResources(
      image, image_size, [&](const ResourceEntry& entry, const Id& entry_name) {
        if (!entry.type_is_ordinal || entry.type != type ||
            !Matches(entry_name, name))
          return;
        int rank = entry.language == kLanguageUsEnglish ? 3
                   : entry.language == 0                ? 2
                                                        : 1;
        if (rank > best_rank) {
          best_rank = rank;
          best = entry.data;
        }
      });
  if (!whole || best_rank == 0) return false;
  *found = best;
  return true;
}

bool FindResourceData(uint16_t type, LPCWSTR name, ResourceData* found) {
  return FindResourceDataIn(glyphmere_resource_data, glyphmere_resource_size,
                            type, name, found);
}

// Strings are stored sixteen to a block: block n + 1 holds ids 16n to
// 16n + 15, each a length in code units followed by that many units.
int LoadStringFrom(const unsigned char* image, size_t image_size, UINT id,
                   LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  ResourceData block;
  if (!FindResourceDataIn(image, image_size, kResourceString,
                          MAKEINTRESOURCEW((id >> 4) + 1), &block))
    return 0;
  size_t offset = 0;
  for (UINT i = 0; i < (id & 15); i++) {
    if (offset + 2 > block.size) return 0;
    offset += 2 + 2 * static_cast<size_t>(ReadWord(block.data + offset));
  }
  if (offset + 2 > block.size) return 0;
  size_t length = ReadWord(block.data + offset);
  offset += 2;
  if (offset + 2 * length > block.size) return 0;
  size_t copied = length < static_cast<size_t>(size - 1) ? length : size - 1;
  for (size_t i = 0; i < copied; i++)
    buffer[i] = static_cast<WCHAR>(ReadWord(block.data + offset + 2 * i));
  buffer[copied] = 0;
  return static_cast<int>(copied);
}

}  // namespace glyphmere

extern "C" int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer,
                                  int size) {
  (void)instance;
  return glyphmere::LoadStringFrom(glyphmere_resource_data,
                                   glyphmere_resource_size, id, buffer, size);
}
