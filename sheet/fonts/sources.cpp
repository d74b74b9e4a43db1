// The sources' names and files as the command line gives them.
#include "sheet/fonts/sources.h"

#include "sheet/io/inputs.h"
#include "sheet/io/outputs.h"

#include <cstdio>

namespace sheet {

namespace {

// Spelled out as ASCII ranges, so the answer does not depend on the locale and the bytes of a
// non-ASCII letter are refused.
bool NameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '+' || c == '-';
}

// FILE or FILE#INDEX: a '#' followed by digits only to the end is an index,
// any other '#' is part of the file's name.
bool ParseFace(const std::string& text, FaceFile* face, std::string* error) {
  face->path = text;
  face->index = 0;
  // The last '#' decides: "a#1#2" is face 2 of "a#1", while "a#" has no digits after it and stays
  // a path as a whole.
  size_t hash = text.rfind('#');
  if (hash != std::string::npos && hash + 1 < text.size() &&
      text.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
    std::string digits = text.substr(hash + 1);
    // Four digits keep stoi from overflowing; leading zeros count too. Whether the file has such a
    // face is only known in OpenSourceFace.
    if (digits.size() > 4) {
      *error = "bad face index '" + digits + "' in '" + Escaped(text) + "'";
      return false;
    }
    face->index = std::stoi(digits);
    face->path = text.substr(0, hash);
  }
  // "#2" ends up here. An empty path must not pass, since FaceFile::Given takes it to mean that
  // there is no file.
  if (face->path.empty()) {
    *error = "no file in '" + Escaped(text) + "'";
    return false;
  }
  return true;
}

std::string BadName(const std::string& name) {
  return "bad source name '" + Escaped(name) +
         "': 1 to 24 letters, digits, '.', '_', '+' or '-'";
}

}  // namespace

// Index 0 is left out, so "a.ttc#0" is named "a.ttc".
std::string FaceFile::Name() const {
  return index == 0 ? path : path + "#" + std::to_string(index);
}

std::vector<std::string> Sources::Names() const {
  std::vector<std::string> names;
  for (const Source& source : list) names.push_back(source.name);
  return names;
}

int Sources::Find(const std::string& name) const {
  for (int s = 0; s < Count(); s++)
    if (list[s].name == name) return s;
  return -1;
}

// One source without a bold file is enough for false; an empty list gives true.
bool Sources::AllBold() const {
  for (const Source& source : list)
    if (!source.HasBold()) return false;
  return true;
}

// Returns the path as the source holds it, which may be spelled differently from `path`.
std::string Sources::FontFileAt(const std::string& path) const {
  for (const Source& source : list)
    for (const FaceFile& face : source.face)
      if (face.Given() && SameFile(path, face.path)) return face.path;
  return "";
}

// The order matters: OpenFontSet passes each position in this list to GetFontFileIndex and
// GetSourceFace as the source number. The face paths stay empty until then.
Sources FontSetSources() {
  Sources sources;
  for (const char* name : {"Win", "Ros", "Wine"}) {
    Source source;
    source.name = name;
    sources.list.push_back(source);
  }
  sources.font_set = true;
  return sources;
}

bool ValidSourceName(const std::string& name) {
  if (name.empty() || name.size() > kMaxSourceName) return false;
  for (char c : name)
    if (!NameCharacter(c)) return false;
  return true;
}

bool ParseSourceArgument(const std::string& text, Source* source,
                         std::string* error) {
  // The first '=' ends the name, so a file's path may contain others.
  size_t equals = text.find('=');
  if (equals == std::string::npos) {
    *error = "bad source '" + Escaped(text) + "': NAME=FILE[,BOLD_FILE]";
    return false;
  }
  *source = Source();
  source->name = text.substr(0, equals);
  if (!ValidSourceName(source->name)) {
    *error = BadName(source->name);
    return false;
  }
  std::string files = text.substr(equals + 1);
  // The first comma splits the files, so a regular file's path cannot hold one. "A=x.ttf," fails,
  // because the empty bold part goes to ParseFace as well.
  size_t comma = files.find(',');
  if (!ParseFace(files.substr(0, comma), &source->face[0], error)) return false;
  if (comma != std::string::npos &&
      !ParseFace(files.substr(comma + 1), &source->face[1], error))
    return false;
  return true;
}

bool SourceOfFile(const std::string& text, Source* source, std::string* error) {
  *source = Source();
  if (!ParseFace(text, &source->face[0], error)) return false;
  // The path is already free of its index here: "fonts/David.ttf#1" gives "David.ttf" and then
  // "David".
  const std::string& path = source->face[0].path;
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  // Only the last extension goes, so "a.b.ttf" becomes "a.b"; a name whose only dot comes first is
  // kept whole rather than emptied.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (!ValidSourceName(name)) {
    *error = BadName(name) + " (of the file '" + Escaped(text) +
             "'; name it with --source NAME=FILE)";
    return false;
  }
  source->name = name;
  return true;
}

}  // namespace sheet
