// The font set: the six files' table (where each face goes, its file name,
// the fonts folder fallback, the message and exit code of its failure), the
// rule each face is opened by, and the face of a source and weight. Shared
// by WinMain and the comparison sheet, which opens the same files the same
// way; defined in fontset.cpp with the faces' globals (Glyphmere.h).
#ifndef GLYPHMERE_FONTSET_H
#define GLYPHMERE_FONTSET_H

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

// The library the font set is opened with (Glyphmere.h's global).
extern FT_Library freetype;

// One file of the font set: where its face goes, the file name in the
// folder the set is opened from, the fonts folder name of the fallback
// (NULL for none), the message of its failure and the exit code.
typedef struct FontFile {
  FT_Face* face;
  const char* local;
  const char* fallback;
  const char* message;
  int exit_code;
} FontFile;

#define FONT_FILES 6

// In the order the files are opened, which is also the source list's order
// (0 Win, 1 Ros, 2 Wine), regular before bold: see GetFontFileIndex.
extern const FontFile font_files[FONT_FILES];

// Where each file of the font set was opened from, in the table's order:
// the file in the folder, or its fonts folder copy.
typedef struct FontFilePaths {
  char path[FONT_FILES][MAX_PATH];
} FontFilePaths;

FT_Error LoadFace(FT_Face* face, const char* path);
const char* GetFontPath(const char* name);
// Opens the six faces into their globals in the table's order, each from
// `folder` first ("." for the current one) and, where the table names a
// fallback, from the Windows fonts folder. Stops at the first face that
// cannot be opened, reports it on the debugger channel and returns its exit
// code (the faces opened before it stay open); 0 when all six are open.
// `found`, when not NULL, receives the paths the faces were opened from.
int OpenFontFiles(const char* folder, FontFilePaths* found);
// The table entry of a source list entry and weight; any entry but Ros (1)
// and Wine (2) is Win's, as is CB_ERR when the list has no selection.
int GetFontFileIndex(int source, BOOL bold);
// The face of a source list entry and weight.
FT_Face GetSourceFace(int source, BOOL bold);

#endif  // GLYPHMERE_FONTSET_H
