// Every file or folder a run can write, listed once: the option that names
// it, where the options hold its path and whether a run of the options
// makes it. The options' checks and the run both walk this list.
#ifndef GLYPHMERE_SHEET_OUTPUT_LIST_H
#define GLYPHMERE_SHEET_OUTPUT_LIST_H

#include <string>

#include "sheet/cli/options.h"

namespace sheet {

enum class OutputKind {
  kReport,
  kGlyphPicture,
  kGlyphTable,
  kTextPicture,
  kTextTable,
  kChangesTable
};

struct OutputEntry {
  OutputKind kind;
  const char* option;
  std::string Options::*path;
  bool (*made)(const Options& options);
  const std::string& Path(const Options& options) const {
    return options.*path;
  }
};

// In the order the run makes them: the report first, whose pictures of
// cells take the glyphs pass 1 kept before the glyph picture uses them up.
// clang-format off
inline constexpr OutputEntry kOutputs[] = {
    {OutputKind::kReport, "--html", &Options::html,
     [](const Options& o) { return !o.html.empty(); }},
    {OutputKind::kGlyphPicture, "--out", &Options::out,
     [](const Options& o) { return MakesGlyphs(o); }},
    {OutputKind::kGlyphTable, "--csv", &Options::csv,
     [](const Options& o) { return !o.csv.empty(); }},
    {OutputKind::kTextPicture, "--text-out", &Options::text_out,
     [](const Options& o) { return MakesText(o); }},
    {OutputKind::kTextTable, "--text-csv", &Options::text_csv,
     [](const Options& o) { return !o.text_csv.empty(); }},
    {OutputKind::kChangesTable, "--changes-csv", &Options::changes_csv,
     [](const Options& o) { return !o.changes_csv.empty(); }},
};
// clang-format on

// The outputs' paths checked against each other, the inputs (the
// --text-file, the baselines, the sources' files named on the command
// line) and the report's folder: false with a one-line reason in `error`
// when two of them name one file, or an output would land on a file the
// report writes.
bool CheckOutputPaths(const Options& options, std::string* error);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_OUTPUT_LIST_H
