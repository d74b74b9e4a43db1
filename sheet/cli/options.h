// The sheet's command line: the options with their defaults, their parsing
// into one set of choices, and the usage text that --help prints.
#ifndef GLYPHMERE_SHEET_OPTIONS_H
#define GLYPHMERE_SHEET_OPTIONS_H

#include <cstdio>
#include <string>
#include <vector>

#include "sheet/draw/png_settings.h"
#include "sheet/fonts/charset.h"
#include "sheet/fonts/sources.h"
#include "sheet/glyphs/render.h"

namespace sheet {

constexpr int kMinSize = 1;
constexpr int kMaxSize = 256;
constexpr int kMaxZoom = 16;
// The height in pixels that a size is magnified to when no --zoom is given
// (DefaultZoom), and from which the text picture lowers its zooms.
constexpr int kZoomTargetHeight = 48;

// Which pictures a run makes (--only); kReport: none, only the report.
enum class Only { kBoth, kGlyphs, kText, kReport };

struct Options {
  std::vector<int> sizes;    // as given, repeats kept
  std::vector<int> weights;  // regular before bold
  bool weight_given = false;
  // The sources in column order: the six files of the font set unless the
  // command line names others (--source, bare files); and the reference,
  // its index there, chosen by name (--reference).
  Sources sources = FontSetSources();
  bool sources_given = false;
  std::vector<Source> command_sources;
  std::string reference_name;
  int reference = 0;
  // The characters drawn (--chars), resolved once the fonts are open.
  std::vector<CharItem> chars = {CharItem{CharItem::kList, 0, 0}};
  std::string out = "glyphmere-sheet.png";
  std::string csv;  // empty: no table
  int zoom = 0;     // 0: each size its own (DefaultZoom)
  bool gate = false;
  double fail_over = 0;
  int jobs = 1;
  Hinting hinting = Hinting::kNative;
  int interpreter = 0;  // 35 or 40; 0: FreeType's own
  std::string dir;      // empty: the current directory
  // The text: --text lines as given (UTF-8, checked when the run starts),
  // or a file of lines; neither: the built-in lines.
  std::vector<std::string> texts;
  std::string text_file;
  std::string text_csv;  // empty: no text table
  std::string text_out = "glyphmere-text.png";
  Only only = Only::kBoth;
  bool marks_gate = false;
  double fail_marks = 0;
  // The report's folder (--html); empty: no report.
  std::string html;
  // The command line as given, argv[0] first, for the report's header.
  std::vector<std::string> command;
  // The tables of an earlier run to compare with, the changes table, and
  // the gate on rows worse than the baseline's.
  std::string baseline;
  std::string text_baseline;
  std::string changes_csv;  // empty: no changes table
  double tolerance = 0;     // of diff_sum, before a row counts as changed
  bool has_tolerance = false;
  bool fail_on_regression = false;
  // The text picture's lines drawn glyph by glyph as the view draws them
  // (advance boxes, outlines) instead of as text.
  bool text_boxes = false;
  bool help = false;
  // Not on the command line: the benchmark compares settings.
  PngSettings png;
};

inline bool MakesGlyphs(const Options& o) {
  return o.only == Only::kBoth || o.only == Only::kGlyphs;
}
inline bool MakesText(const Options& o) {
  return o.only == Only::kBoth || o.only == Only::kText;
}
inline bool ComparesWithBaseline(const Options& o) {
  return !o.baseline.empty() || !o.text_baseline.empty();
}

// Parses argv[1..]; false with a one-line reason in `error` for bad
// arguments. --help anywhere sets `help` and stops.
bool ParseOptions(int argc, const char* const* argv, Options* options,
                  std::string* error);
// Parses a size list such as "8-16,20,32" into `sizes`.
bool ParseSizes(const std::string& text, std::vector<int>* sizes,
                std::string* error);

void PrintUsage(std::FILE* stream);
// Every option's name, in the order of the usage.
std::vector<std::string> OptionNames();

// The zoom a size gets when none is asked for: enough for about
// kZoomTargetHeight pixels.
int DefaultZoom(int size);
int ZoomFor(const Options& options, int size);

// The rendering mode in words, for the picture's header and the summary:
// "hinting native, interpreter FreeType's default".
std::string ModeName(const Options& options);

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_OPTIONS_H
