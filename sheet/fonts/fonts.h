// The sheet's fonts: the sources' faces opened on the main thread (the six
// files with the dialog program's table and rules, or the files the
// command line names), the paths they were found at (from which every
// worker opens faces of its own), the character list of the compiled
// resources, and the family and version from a face's name table.
#ifndef GLYPHMERE_SHEET_FONTS_H
#define GLYPHMERE_SHEET_FONTS_H

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <string>
#include <vector>

#include "sheet/fonts/sources.h"

namespace sheet {

// Why the fonts could not be opened: FreeType cannot start; a file of the
// six (`font_set_code`, the dialog's table's code of that file); or the file
// of a source of the command line. `message` is the one line that says so.
struct FontsError {
  enum Kind { kNone, kNoFreeType, kFontSetFile, kSourceFile };
  Kind kind = kNone;
  int font_set_code = 0;
  std::string message;
};

// Starts FreeType and opens the sources' faces on this thread. The six
// files of the font set go into the program's globals as WinMain opens
// them (OpenFontFiles), from `dir`, or the current directory when it is
// empty, and their paths are filled in; other sources' files are opened as
// named. Each failure has its one-line message: for the six files the
// table's, for another source one naming the source, the file and the
// reason (it cannot be read, FreeType cannot open it, or it has no face of
// the index).
FontsError OpenFontSet(const std::string& dir, Sources* sources);
// Ends FreeType, closing the faces.
void CloseFontSet();
// The main thread's face of a source and weight (open after OpenFontSet;
// null for a weight the source has no file of).
FT_Face MainFace(int source, int bold);

// FreeType objects of one thread: its own library and each source's faces
// (face[source][bold], null for a weight without a file).
struct ThreadFonts {
  FT_Library library = nullptr;
  std::vector<std::array<FT_Face, 2>> face;
};
// `interpreter`: the TrueType interpreter version to set (35 or 40), or 0
// for FreeType's own choice.
bool OpenThreadFaces(const Sources& sources, ThreadFonts* faces,
                     int interpreter = 0);
void CloseThreadFaces(ThreadFonts* faces);

// The character list: string resource 1.
std::u16string LoadCharacters();

// Name table entries of a face: family (name 1) and version (name 5).
struct FontName {
  std::u16string family;
  std::u16string version;
};
FontName ReadFontName(FT_Face face);
// Every source's names, [source][bold] (empty for a weight without a file).
using FontNames = std::vector<std::array<FontName, 2>>;
// The names of the main thread's faces (after OpenFontSet).
FontNames ReadFontNames(int sources);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_FONTS_H
