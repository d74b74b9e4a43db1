// The sources' font files: the six opened by the dialog program's own rule,
// with its table, messages and exit codes, or those the command line
// names, checked one by one; faces per thread (FreeType objects never
// cross threads), the character list, and the fonts' names decoded from their
// name tables.
#include "sheet/fonts/fonts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include "fontset.h"
#include "sheet/io/inputs.h"

namespace sheet {

namespace {

// The main thread's faces, [source][bold]: the globals of the six files, or
// faces of the global library for other sources.
std::vector<std::array<FT_Face, 2>> main_faces;

// FreeType's own texts for its error codes, for the one line that says why
// a file is no font it can open.
const char* FreeTypeErrorText(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) \
  case v:                    \
    return s;
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
  return "unknown error";
}

// Opens `path` exactly as given (the sheet's paths are the file system's,
// not the dialog program's Windows paths, which the link turns into these).
FT_Error OpenFace(FT_Library library, const std::string& path, FT_Long index,
                  FT_Face* face) {
  FT_Open_Args args = {};
  args.flags = FT_OPEN_PATHNAME;
  args.pathname = const_cast<char*>(path.c_str());
  return FT_Open_Face(library, &args, index, face);
}

// Why a file that FreeType did not open is no face: what the file system
// says of it, or FreeType's reason.
std::string WhyNotOpened(const std::string& path, FT_Error error) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return "a folder, not a font file";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  if (S_ISREG(status.st_mode) && status.st_size == 0) return "an empty file";
  return std::string("not a font FreeType can open (") +
         FreeTypeErrorText(error) + ")";
}

// The Windows fonts folder copy's path as the file system names it.
std::string NativePath(const char* path) {
  std::string native(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

// One file of the table, from `dir`, then from the Windows fonts folder
// where the table names a copy there: its path, or "" with the one line
// that names the file, the folder and the reason in `failure`.
std::string OpenTableFile(const FontFile& file, const std::string& dir,
                          std::string* failure) {
  const std::string folder = dir.empty() ? "." : dir;
  const std::string local = folder + "/" + file.local;
  FT_Error error = OpenFace(freetype, local, 0, file.face);
  if (error == 0) return local;
  std::string why = std::string("cannot open ") + file.local + " in " +
                    (dir.empty() ? "the current folder" : Escaped(dir)) + ": " +
                    WhyNotOpened(local, error);
  if (file.fallback != nullptr) {
    const char* copy = GetFontPath(file.fallback);
    if (copy == nullptr) {
      why += std::string("; nor ") + file.fallback +
             " in the Windows fonts folder, which cannot be named";
    } else {
      const std::string native = NativePath(copy);
      error = OpenFace(freetype, native, 0, file.face);
      if (error == 0) return native;
      const std::string fonts = native.substr(0, native.rfind('/'));
      why += std::string("; nor ") + file.fallback + " in " + Escaped(fonts) +
             ": " + WhyNotOpened(native, error);
    }
  }
  // The dialog program's own message names the failed call.
  std::string message = file.message;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  *failure = why + " (" + message + ")";
  *file.face = nullptr;
  return "";
}

// One face of a source named on the command line; false with the message
// in `failure`.
bool OpenSourceFace(const Source& source, const FaceFile& file, FT_Face* face,
                    std::string* failure) {
  auto fail = [&](const std::string& reason) {
    *failure =
        "source " + source.name + ": " + Escaped(file.Name()) + ": " + reason;
  };
  // Told apart before FreeType sees the file, which says only that it
  // cannot open it.
  struct stat info;
  if (stat(file.path.c_str(), &info) != 0) {
    fail(std::string("cannot be read: ") + std::strerror(errno));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    fail("cannot be read: not a regular file");
    return false;
  }
  if (std::FILE* f = std::fopen(file.path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    fail(std::string("cannot be read: ") + std::strerror(errno));
    return false;
  }
  FT_Face probe = nullptr;
  FT_Error error = OpenFace(freetype, file.path, -1, &probe);
  if (error != 0) {
    fail("FreeType cannot open it as a font (FT_New_Face error " +
         std::to_string(error) + ")");
    return false;
  }
  FT_Long faces = probe->num_faces;
  FT_Done_Face(probe);
  if (file.index >= faces) {
    fail("no face " + std::to_string(file.index) + ": the file has " +
         std::to_string(faces) + (faces == 1 ? " face" : " faces"));
    return false;
  }
  error = OpenFace(freetype, file.path, file.index, face);
  if (error != 0) {
    fail("FreeType cannot open its face " + std::to_string(file.index) +
         " (FT_New_Face error " + std::to_string(error) + ")");
    *face = nullptr;
    return false;
  }
  return true;
}

}  // namespace

FontsError OpenFontSet(const std::string& dir, Sources* sources) {
  FontsError failed;
  if (FT_Init_FreeType(&freetype) != 0) {
    failed.message = "FreeType cannot start (FT_Init_FreeType)";
    freetype = nullptr;
    failed.kind = FontsError::kNoFreeType;
    return failed;
  }
  main_faces.assign(sources->list.size(), {nullptr, nullptr});
  if (!sources->font_set) {
    for (int s = 0; s < sources->Count(); s++)
      for (int bold = 0; bold < 2; bold++) {
        const FaceFile& file = sources->list[s].face[bold];
        if (file.Given() &&
            !OpenSourceFace(sources->list[s], file, &main_faces[s][bold],
                            &failed.message)) {
          CloseFontSet();
          failed.kind = FontsError::kSourceFile;
          return failed;
        }
      }
    return failed;
  }
  // The dialog program's table, order, fallback and exit codes; the files
  // are looked for in `dir` as the file system names it.
  std::string opened[FONT_FILES];
  for (int i = 0; i < FONT_FILES; i++) {
    opened[i] = OpenTableFile(font_files[i], dir, &failed.message);
    if (opened[i].empty()) {
      CloseFontSet();
      failed.kind = FontsError::kFontSetFile;
      failed.font_set_code = font_files[i].exit_code;
      return failed;
    }
  }
  for (int source = 0; source < sources->Count(); source++)
    for (int bold = 0; bold < 2; bold++) {
      FaceFile& file = sources->list[source].face[bold];
      file.path = opened[GetFontFileIndex(source, bold ? TRUE : FALSE)];
      file.index = 0;
      main_faces[source][bold] = GetSourceFace(source, bold ? TRUE : FALSE);
    }
  return failed;
}

void CloseFontSet() {
  // The library closes every face opened with it.
  if (freetype != nullptr) FT_Done_FreeType(freetype);
  freetype = nullptr;
  for (const FontFile& file : font_files) *file.face = nullptr;
  main_faces.clear();
}

FT_Face MainFace(int source, int bold) { return main_faces[source][bold]; }

FontNames ReadFontNames(int sources) {
  FontNames names(sources);
  for (int s = 0; s < sources; s++)
    for (int w = 0; w < 2; w++)
      if (MainFace(s, w) != nullptr) names[s][w] = ReadFontName(MainFace(s, w));
  return names;
}

bool OpenThreadFaces(const Sources& sources, ThreadFonts* faces,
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
  faces->face.assign(sources.list.size(), {nullptr, nullptr});
  for (int s = 0; s < sources.Count(); s++)
    for (int b = 0; b < 2; b++) {
      const FaceFile& file = sources.list[s].face[b];
      if (file.Given() && OpenFace(faces->library, file.path, file.index,
                                   &faces->face[s][b]) != 0) {
        CloseThreadFaces(faces);
        return false;
      }
    }
  return true;
}

void CloseThreadFaces(ThreadFonts* faces) {
  if (faces->library != nullptr) FT_Done_FreeType(faces->library);
  *faces = ThreadFonts();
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
