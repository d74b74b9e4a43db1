// The FreeType library of a fuzz target: allocations through a memory of its
// own that refuses any block past kBlockLimit, so that a hostile font's
// request for a gigabyte bitmap becomes a failed load or render, as the
// engine handles any other, and the fuzzer's own allocation limit stays a
// finding of real excess (docs/fuzzing.md).
#ifndef GLYPHMERE_TOOLS_FUZZ_FREETYPE_H
#define GLYPHMERE_TOOLS_FUZZ_FREETYPE_H

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

namespace glyphmere_fuzz {

// A hostile font can ask for a glyph bitmap of 65535 x 65535 pixels at a
// negative size; refusing it here keeps one run's memory and time bounded.
constexpr size_t kBlockLimit = 256u << 20;

// The largest block FreeType asked for, refused or not.
inline size_t peak_block = 0;

inline void* Allocate(FT_Memory, long size) {
  size_t bytes = static_cast<size_t>(size);
  if (bytes > peak_block) peak_block = bytes;
  return bytes > kBlockLimit ? nullptr : malloc(bytes);
}

inline void Free(FT_Memory, void* block) { free(block); }

inline void* Reallocate(FT_Memory, long, long new_size, void* block) {
  size_t bytes = static_cast<size_t>(new_size);
  if (bytes > peak_block) peak_block = bytes;
  return bytes > kBlockLimit ? nullptr : realloc(block, bytes);
}

inline FT_MemoryRec_ memory_rec = {nullptr, Allocate, Free, Reallocate};

// A library with the default modules and properties (the environment's
// FREETYPE_PROPERTIES included), on that memory; null when it cannot start.
inline FT_Library StartLibrary() {
  FT_Library library = nullptr;
  if (FT_New_Library(&memory_rec, &library) != 0) return nullptr;
  FT_Add_Default_Modules(library);
  FT_Set_Default_Properties(library);
  // GLYPHMERE_FUZZ_REPORT_PEAK=1: the largest request is printed at exit.
  if (getenv("GLYPHMERE_FUZZ_REPORT_PEAK") != nullptr)
    atexit([] {
      fprintf(stderr, "largest FreeType block: %zu bytes\n", peak_block);
    });
  return library;
}

}  // namespace glyphmere_fuzz

#endif  // GLYPHMERE_TOOLS_FUZZ_FREETYPE_H
