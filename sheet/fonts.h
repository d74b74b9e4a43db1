// The sheet's fonts: the six files opened on the main thread with the
// dialog program's table and rules, the paths they were found at (from
// which every worker opens faces of its own), the character list of the
// compiled resources, and the family and version from a face's name table.
#ifndef GLYPHMERE_SHEET_FONTS_H
#define GLYPHMERE_SHEET_FONTS_H

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace sheet {

// Paths of the six files, [source][bold], as they were opened.
struct FontPaths {
  std::string path[3][2];
};

// Starts FreeType and opens the six faces into the program's globals as
// WinMain does (OpenFontFiles), from `dir`, or the current directory when
// it is empty. Returns 0, or the exit code after printing the one-line
// message: kExitSoftware when FreeType cannot start, the table's code and
// message for a face.
int OpenFontSet(const std::string& dir, FontPaths* paths);
// Ends FreeType, closing the six faces.
void CloseFontSet();
// The global face of a source and weight (open after OpenFontSet).
FT_Face MainFace(int source, int bold);

struct ThreadShapers;  // sheet/text.h

// FreeType objects of one thread: its own library and the six faces, and
// the HarfBuzz fonts over them.
struct ThreadFaces {
  FT_Library library = nullptr;
  FT_Face face[3][2] = {};
  ThreadShapers* shapers = nullptr;
};
// Destroys what `shapers` holds and the object itself (sheet/text.cpp).
void DestroyShapers(ThreadShapers* shapers);
// `interpreter`: the TrueType interpreter version to set (35 or 40), or 0
// for FreeType's own choice.
bool OpenThreadFaces(const FontPaths& paths, ThreadFaces* faces,
                     int interpreter = 0);
void CloseThreadFaces(ThreadFaces* faces);

// The character list: string resource 1.
std::u16string LoadCharacters();

// Name table entries of a face: family (name 1) and version (name 5).
struct FontName {
  std::u16string family;
  std::u16string version;
};
FontName ReadFontName(FT_Face face);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_FONTS_H
