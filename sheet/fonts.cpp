// The six font files opened by the dialog program's own rule, with its
// table, messages and exit codes, faces per thread (FreeType objects never
// cross threads), the character list, and the fonts' names decoded from their
// name tables.
#include "sheet/fonts.h"

#include "sheet/text.h"

#include <cstdio>

#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include "Glyphmere.h"
#include "sheet/exit_codes.h"

namespace sheet {

namespace {

// A face from a path of this system, as given: FT_Open_Face, not the
// FT_New_Face the layer gives the dialog's Windows paths to, so that no
// '\\' of a folder's name is taken for a separator.
FT_Error OpenPath(FT_Library library, const std::string& path, FT_Face* face) {
  FT_Open_Args args = {};
  args.flags = FT_OPEN_PATHNAME;
  args.pathname = const_cast<FT_String*>(path.c_str());
  return FT_Open_Face(library, &args, 0, face);
}

// The fonts folder copy of a file as a path of this system: the layer
// names that folder as Windows does, with '\\' between the names.
std::string FallbackPath(const char* name) {
  const char* path = name != nullptr ? GetFontPath(name) : nullptr;
  if (path == nullptr) return "";
  std::string native(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

}  // namespace

int OpenFontSet(const std::string& dir, FontPaths* paths) {
  if (FT_Init_FreeType(&freetype) != 0) {
    std::fputs("glyphmere-sheet: FreeType cannot start (FT_Init_FreeType)\n",
               stderr);
    freetype = nullptr;
    return kExitSoftware;
  }
  // The dialog program's table, order, fallback, messages and exit codes;
  // its debugger channel is standard error here. The folder is a path of
  // this system, of any length.
  std::string folder = dir.empty() ? "." : dir;
  std::string found[FONT_FILES];
  for (int i = 0; i < FONT_FILES; i++) {
    const FontFile& file = font_files[i];
    found[i] = folder + "/" + file.local;
    if (OpenPath(freetype, found[i], file.face) != 0) {
      found[i] = FallbackPath(file.fallback);
      if (found[i].empty() || OpenPath(freetype, found[i], file.face) != 0) {
        *file.face = nullptr;
        OutputDebugStringA(file.message);
        CloseFontSet();
        return file.exit_code;
      }
    }
  }
  for (int source = 0; source < 3; source++)
    for (int bold = 0; bold < 2; bold++)
      paths->path[source][bold] =
          found[GetFontFileIndex(source, bold ? TRUE : FALSE)];
  return 0;
}

void CloseFontSet() {
  if (freetype != nullptr) FT_Done_FreeType(freetype);
  freetype = nullptr;
  for (const FontFile& file : font_files) *file.face = nullptr;
}

FT_Face MainFace(int source, int bold) {
  return GetSourceFace(source, bold ? TRUE : FALSE);
}

bool OpenThreadFaces(const FontPaths& paths, ThreadFaces* faces,
                     int interpreter) {
  if (FT_Init_FreeType(&faces->library) != 0) {
    faces->library = nullptr;
    return false;
  }
  // Set on the library before its faces are opened; without it FreeType's
  // default and its FREETYPE_PROPERTIES stay in effect, as in the dialog.
  if (interpreter != 0) {
    FT_UInt version = static_cast<FT_UInt>(interpreter);
    if (FT_Property_Set(faces->library, "truetype", "interpreter-version",
                        &version) != 0) {
      CloseThreadFaces(faces);
      return false;
    }
  }
  faces->shapers = new ThreadShapers();
  for (int s = 0; s < 3; s++)
    for (int b = 0; b < 2; b++)
      if (OpenPath(faces->library, paths.path[s][b], &faces->face[s][b]) != 0) {
        CloseThreadFaces(faces);
        return false;
      }
  return true;
}

void CloseThreadFaces(ThreadFaces* faces) {
  // The HarfBuzz fonts hold references to the faces.
  if (faces->shapers != nullptr) DestroyShapers(faces->shapers);
  if (faces->library != nullptr) FT_Done_FreeType(faces->library);
  *faces = ThreadFaces();
}

std::u16string LoadCharacters() {
  WCHAR text[128] = {};
  // The resources are linked in; any instance handle names them.
  int length = LoadStringW(nullptr, 1, text, 128);
  return std::u16string(text, text + (length > 0 ? length : 0));
}

namespace {

// Windows names are UTF-16BE; Macintosh Roman ones are taken one byte a
// character, which is exact for the ASCII that family and version names use.
std::u16string Decode(const FT_SfntName& name) {
  std::u16string text;
  if (name.platform_id == TT_PLATFORM_MICROSOFT ||
      name.platform_id == TT_PLATFORM_APPLE_UNICODE) {
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2)
      text.push_back(
          static_cast<char16_t>((name.string[i] << 8) | name.string[i + 1]));
  } else {
    for (FT_UInt i = 0; i < name.string_len; i++)
      text.push_back(static_cast<char16_t>(name.string[i]));
  }
  return text;
}

// How well an entry serves: Windows English first, then any Windows one,
// then Macintosh; 0 for an entry not used.
int Rank(const FT_SfntName& name) {
  if (name.platform_id == TT_PLATFORM_MICROSOFT)
    return name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 3 : 2;
  if (name.platform_id == TT_PLATFORM_MACINTOSH) return 1;
  return 0;
}

}  // namespace

FontName ReadFontName(FT_Face face) {
  FontName result;
  int family_rank = 0, version_rank = 0;
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; i++) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
    int rank = Rank(name);
    if (name.name_id == TT_NAME_ID_FONT_FAMILY && rank > family_rank) {
      result.family = Decode(name);
      family_rank = rank;
    } else if (name.name_id == TT_NAME_ID_VERSION_STRING &&
               rank > version_rank) {
      result.version = Decode(name);
      version_rank = rank;
    }
  }
  if (result.family.empty() && face->family_name != nullptr)
    for (const char* c = face->family_name; *c != '\0'; c++)
      result.family.push_back(static_cast<unsigned char>(*c));
  return result;
}

}  // namespace sheet
