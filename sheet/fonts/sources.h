// The compared sources: N of them in column order, each a name and a face
// file for each weight (regular, and bold where it has one), from the
// command line (--source, or bare file arguments) or the six files of the
// font set. Every stage walks this list; nothing counts sources but it.
#ifndef GLYPHMERE_SHEET_SOURCES_H
#define GLYPHMERE_SHEET_SOURCES_H

#include <string>
#include <vector>

namespace sheet {

constexpr int kMaxSources = 16;
constexpr size_t kMaxSourceName = 24;

// A face of a font file: FILE, or FILE#INDEX for a face of a collection.
struct FaceFile {
  std::string path;  // empty: none (a source without a bold file)
  int index = 0;
  bool Given() const { return !path.empty(); }
  // "FILE" or "FILE#INDEX", as the user wrote it.
  std::string Name() const;
};

struct Source {
  std::string name;
  FaceFile face[2];  // [0] regular, [1] bold
  bool HasBold() const { return face[1].Given(); }
};

struct Sources {
  std::vector<Source> list;
  // The six files of the font set (--dir), opened by the dialog program's
  // own rule, with its table's codes; false for sources of the command line.
  bool font_set = true;

  int Count() const { return static_cast<int>(list.size()); }
  const std::string& Name(int source) const { return list[source].name; }
  std::vector<std::string> Names() const;
  // The source of `name`, -1 for none.
  int Find(const std::string& name) const;
  bool AllBold() const;
  // The path of the face file that `path` reaches, by whatever name, link
  // or hard link; empty for none. A font the run reads is never written.
  std::string FontFileAt(const std::string& path) const;
};

// The three sources of the font set, Win, Ros and Wine, their files not
// yet found (OpenFontSet fills them).
Sources FontSetSources();

// A name of 1 to 24 letters, digits, '.', '_', '+' or '-'.
bool ValidSourceName(const std::string& name);

// "NAME=FILE[,BOLD_FILE]", each FILE with an optional "#INDEX"; false with
// the reason in `error`.
bool ParseSourceArgument(const std::string& text, Source* source,
                         std::string* error);
// A bare argument FILE[#INDEX]: one source of one weight named after the
// file's name without its folder and extension; false with the reason in
// `error` when that name is not a valid one.
bool SourceOfFile(const std::string& text, Source* source, std::string* error);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_SOURCES_H
