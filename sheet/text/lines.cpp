// The lines decoded and checked: a bad line is refused with its place, so
// that a word list's one broken line is easy to find.
#include "sheet/text/lines.h"

#include <unicode/utf8.h>

#include <cstdint>

#include "sheet/io/inputs.h"

namespace sheet {

// The built-in lines (sheet/text/lines.txt), compiled in by the build.
extern const char kBuiltInLines[];

bool DecodeLine(std::string_view utf8, std::u32string* line, std::string* why) {
  line->clear();
  // ICU's decoder counts in 32 bits: the length is bounded in the size's
  // own type first, and a character takes at most four bytes.
  if (utf8.size() > 4 * kMaxLineCharacters) {
    *why = "more than " + std::to_string(kMaxLineCharacters) + " characters";
    return false;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  int32_t length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      *why = "invalid UTF-8";
      return false;
    }
    if (c == 0) {
      *why = "a NUL";
      return false;
    }
    if (line->size() == kMaxLineCharacters) {
      *why = "more than " + std::to_string(kMaxLineCharacters) + " characters";
      return false;
    }
    line->push_back(static_cast<char32_t>(c));
  }
  return true;
}

namespace {

// Every line decoded; a bad one named by `name` and its number from 1.
InputError DecodeLines(const std::vector<std::string>& texts,
                       const std::string& name,
                       std::vector<std::u32string>* lines, std::string* error) {
  lines->clear();
  for (size_t i = 0; i < texts.size(); i++) {
    std::u32string line;
    std::string why;
    if (!DecodeLine(texts[i], &line, &why)) {
      *error = name + std::to_string(i + 1) + ": " + why;
      return InputError::kInvalid;
    }
    lines->push_back(line);
  }
  return InputError::kNone;
}

}  // namespace

std::vector<std::u32string> BuiltInLines() {
  std::vector<std::u32string> lines;
  for (const std::string& text : SplitLines(kBuiltInLines)) {
    std::u32string line;
    std::string why;
    // The build's own file: checked by the tests.
    if (DecodeLine(text, &line, &why)) lines.push_back(line);
  }
  return lines;
}

InputError ReadLineFile(const std::string& path,
                        std::vector<std::u32string>* lines,
                        std::string* error) {
  std::string text;
  ReadStatus status = ReadWholeFile(path, &text, error);
  if (status == ReadStatus::kTooLarge) return InputError::kInvalid;
  if (status != ReadStatus::kRead) return InputError::kUnreadable;
  if (SplitLines(text).empty()) {
    *error = path + ": the file is empty";
    return InputError::kInvalid;
  }
  return DecodeLines(SplitLines(text), path + ":", lines, error);
}

InputError LoadLines(const std::vector<std::string>& texts,
                     const std::string& text_file,
                     std::vector<std::u32string>* lines, std::string* error) {
  if (!text_file.empty()) return ReadLineFile(text_file, lines, error);
  if (texts.empty()) {
    *lines = BuiltInLines();
    return InputError::kNone;
  }
  return DecodeLines(texts, "--text ", lines, error);
}

}  // namespace sheet
