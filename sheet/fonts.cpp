// The six font files with the dialog program's own table, messages and exit
// codes, faces per thread (FreeType objects never cross threads), the
// character list, and the fonts' names decoded from their name tables.
#include "sheet/fonts.h"

#include <cstdio>
#include <cstring>

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include "Glyphmere.h"

namespace sheet {

namespace {

FT_Face* const kGlobalFaces[3][2] = {{&win_face, &win_bold_face},
                                     {&ros_face, &ros_bold_face},
                                     {&wine_face, &wine_bold_face}};

// Where the table's face pointer belongs in [source][bold].
bool SlotOf(FT_Face* face, int* source, int* bold) {
  for (int s = 0; s < 3; s++)
    for (int b = 0; b < 2; b++)
      if (kGlobalFaces[s][b] == face) {
        *source = s;
        *bold = b;
        return true;
      }
  return false;
}

// A table name such as ".\\win-tahoma.ttf" taken in `dir` instead of the
// current directory.
std::string LocalPath(const std::string& dir, const char* local) {
  if (dir.empty()) return local;
  const char* name = std::strncmp(local, ".\\", 2) == 0 ? local + 2 : local;
  return dir + "/" + name;
}

bool Open(const std::string& path, std::string* opened, FT_Face* face) {
  if (LoadFace(face, path.c_str()) != 0) return false;
  *opened = path;
  return true;
}

}  // namespace

int OpenFontSet(const std::string& dir, FontPaths* paths) {
  if (FT_Init_FreeType(&freetype) != 0) {
    std::fputs("glyphmere-sheet: FreeType cannot start (FT_Init_FreeType)\n",
               stderr);
    freetype = nullptr;
    return 70;
  }
  for (const FontFile& file : font_files) {
    int source = 0, bold = 0;
    SlotOf(file.face, &source, &bold);
    std::string* opened = &paths->path[source][bold];
    if (Open(LocalPath(dir, file.local), opened, file.face)) continue;
    if (file.fallback != nullptr) {
      const char* folder_copy = GetFontPath(file.fallback);
      if (folder_copy != nullptr && Open(folder_copy, opened, file.face))
        continue;
    }
    std::fputs(file.message, stderr);
    CloseFontSet();
    return file.exit_code;
  }
  return 0;
}

void CloseFontSet() {
  if (freetype != nullptr) FT_Done_FreeType(freetype);
  freetype = nullptr;
  for (auto& row : kGlobalFaces)
    for (FT_Face* face : row) *face = nullptr;
}

FT_Face MainFace(int source, int bold) { return *kGlobalFaces[source][bold]; }

bool OpenThreadFaces(const FontPaths& paths, ThreadFaces* faces) {
  if (FT_Init_FreeType(&faces->library) != 0) {
    faces->library = nullptr;
    return false;
  }
  for (int s = 0; s < 3; s++)
    for (int b = 0; b < 2; b++)
      if (FT_New_Face(faces->library, paths.path[s][b].c_str(), 0,
                      &faces->face[s][b]) != 0) {
        CloseThreadFaces(faces);
        return false;
      }
  return true;
}

void CloseThreadFaces(ThreadFaces* faces) {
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
