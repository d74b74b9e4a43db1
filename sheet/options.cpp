// The sheet's command line: every option takes its value as the next
// argument or after '=', and any argument the program does not know is an
// error, so that a typo in a CI script fails instead of being ignored.
#include "sheet/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <thread>

#include "sheet/outputs.h"

namespace sheet {

// Reads the command line into Options and answers small questions about them. ParseOptions sets
// the defaults, looks for --help, then splits each argument into a name and a value and hands the
// value to the rule found for that name in one of two tables. Only after the last argument does it
// check the options against each other, so their order on the command line does not matter. The
// first error stops the parsing with its message in `error`, and the options may by then be partly
// changed.
const char* const kSourceNames[kSources] = {"Win", "Ros", "Wine"};
const char* const kWeightNames[2] = {"regular", "bold"};

namespace {

// Goes through the same parser as a user's list, and gives 13 sizes: the nine from 8 to 16, then
// 20, 24, 32 and 48.
const char kDefaultSizes[] = "8-16,20,24,32,48";

// A whole decimal number of digits only (no sign, no blanks) within
// [low, high].
bool ParseInt(const std::string& text, int low, int high, int* value) {
  // Nine digits are at most 999999999, which fits an int, so the conversion below cannot overflow.
  // The length is that of the text, not of the number: "008" is 8, but ten zeros are refused.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  long parsed = std::strtol(text.c_str(), nullptr, 10);
  if (parsed < low || parsed > high) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// Reads one size or one range and appends what it names. The text is split at its first dash, so
// "8-16" gives 8 and 16, while "-8" and "8-" leave an empty half that ParseInt refuses.
bool ParseSizeItem(const std::string& item, std::vector<int>* sizes,
                   std::string* error) {
  size_t dash = item.find('-');
  int first = 0, last = 0;
  bool ok =
      dash == std::string::npos
          ? ParseInt(item, kMinSize, kMaxSize, &first)
          : ParseInt(item.substr(0, dash), kMinSize, kMaxSize, &first) &&
                ParseInt(item.substr(dash + 1), kMinSize, kMaxSize, &last);
  // A single size becomes a range of one, so that the check and the loop below serve both forms.
  if (dash == std::string::npos) last = first;
  // Also refuses a range written backwards, such as 16-8. The message spells its bounds out, so a
  // change to kMinSize or kMaxSize has to be carried into it by hand.
  if (!ok || last < first) {
    *error = "bad size '" + item +
             "': sizes are whole numbers from 1 to 256, ranges low-high";
    return false;
  }
  // Sizes are appended as they come, neither sorted nor freed of repeats: "8-10,9" gives 8, 9, 10,
  // 9.
  for (int size = first; size <= last; size++) sizes->push_back(size);
  return true;
}

// The numbers stored are indices into kWeightNames. The list is replaced, not added to, so of two
// --weight options the last one counts.
bool ParseWeight(const std::string& text, std::vector<int>* weights) {
  // clang-format off
  if (text == "regular") *weights = {0};
  else if (text == "bold") *weights = {1};
  else if (text == "both") *weights = {0, 1};
  else return false;
  // clang-format on
  return true;
}

// The index of `text` among `names`.
template <size_t N>
bool ParseName(const std::string& text, const char* const (&names)[N],
               int* index) {
  // The match is exact, with case: "wine" is not "Wine". When nothing matches, `index` keeps the
  // value it had.
  for (size_t i = 0; i < N; i++)
    if (text == names[i]) {
      *index = static_cast<int>(i);
      return true;
    }
  return false;
}

bool ParseThreshold(const std::string& text, double* value) {
  // Without this test an empty text would pass as 0, since strtod stops at once on the closing NUL
  // that the check below looks for.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would make a good number look bad.
  errno = 0;
  double parsed = std::strtod(text.c_str(), &end);
  // The end test refuses trailing characters, as in "2px", and text that is no number at all.
  // "inf" and "nan" are read by strtod without an error, so the finite test is what keeps them
  // out; a NaN would compare false with everything and no gate would fail on it.
  if (*end != '\0' || errno != 0 || !std::isfinite(parsed) || parsed < 0)
    return false;
  *value = parsed;
  return true;
}

// One option and its value: "--name value" or "--name=value".
struct Argument {
  std::string name;
  std::string value;
  // Tells "--csv=" from "--csv": the first has a value, though an empty one, and must not take the
  // next argument in its place. It stays false when the value is taken from the next argument.
  bool has_value = false;
};

// The index found is cast to the enum, so kHintingNames must list its names in the order of
// Hinting's values; ModeName relies on the same order to go back.
bool ParseHinting(const std::string& text, Hinting* hinting) {
  int index = 0;
  if (!ParseName(text, kHintingNames, &index)) return false;
  *hinting = static_cast<Hinting>(index);
  return true;
}

bool ParseInterpreter(const std::string& text, int* interpreter) {
  // clang-format off
  if (text == "35") *interpreter = 35;
  else if (text == "40") *interpreter = 40;
  else return false;
  // clang-format on
  return true;
}

// An empty value is refused because an empty string in Options stands for an option that was not
// given: "--csv=" would otherwise be dropped without a word.
bool ParseText(const std::string& text, std::string* value) {
  if (text.empty()) return false;
  *value = text;
  return true;
}

// One more line; its characters are checked when the run starts, where bad
// text has an exit code of its own.
bool AddLine(const std::string& text, std::vector<std::string>* lines) {
  if (text.empty()) return false;
  // Adds to the list where the other options replace their value, which is what lets --text be
  // repeated.
  lines->push_back(text);
  return true;
}

bool ParseOnly(const std::string& text, Only* only) {
  // clang-format off
  if (text == "glyphs") *only = Only::kGlyphs;
  else if (text == "text") *only = Only::kText;
  else if (text == "report") *only = Only::kReport;
  else return false;
  // clang-format on
  return true;
}

// The options, each with what it does with its value: the one list that
// both recognises an option and applies it.
struct OptionRule {
  const char* name;
  // Returns false for a bad value, and Apply then words the error. The three threshold rules also
  // store the result in a flag, so that a threshold of 0 that was asked for differs from none. A
  // null pointer marks the one option whose parser writes its own message.
  bool (*apply)(const std::string& value, Options* options);
};

// clang-format off
const OptionRule kOptionRules[] = {
    {"--weight",    [](const std::string& v, Options* o) { return ParseWeight(v, &o->weights); }},
    {"--reference", [](const std::string& v, Options* o) { return ParseName(v, kSourceNames, &o->reference); }},
    {"--out",       [](const std::string& v, Options* o) { return ParseText(v, &o->out); }},
    {"--csv",       [](const std::string& v, Options* o) { return ParseText(v, &o->csv); }},
    {"--zoom",      [](const std::string& v, Options* o) { return ParseInt(v, 1, kMaxZoom, &o->zoom); }},
    {"--fail-over", [](const std::string& v, Options* o) { return o->gate = ParseThreshold(v, &o->fail_over); }},
    {"--jobs",      [](const std::string& v, Options* o) { return ParseInt(v, 1, 1024, &o->jobs); }},
    {"--dir",       [](const std::string& v, Options* o) { return ParseText(v, &o->dir); }},
    {"--hinting",   [](const std::string& v, Options* o) { return ParseHinting(v, &o->hinting); }},
    {"--interpreter", [](const std::string& v, Options* o) { return ParseInterpreter(v, &o->interpreter); }},
    {"--text",      [](const std::string& v, Options* o) { return AddLine(v, &o->texts); }},
    {"--text-file", [](const std::string& v, Options* o) { return ParseText(v, &o->text_file); }},
    {"--text-csv",  [](const std::string& v, Options* o) { return ParseText(v, &o->text_csv); }},
    {"--text-out",  [](const std::string& v, Options* o) { return ParseText(v, &o->text_out); }},
    {"--only",      [](const std::string& v, Options* o) { return ParseOnly(v, &o->only); }},
    {"--html",      [](const std::string& v, Options* o) { return ParseText(v, &o->html); }},
    {"--fail-marks", [](const std::string& v, Options* o) { return o->marks_gate = ParseThreshold(v, &o->fail_marks); }},
    {"--baseline",  [](const std::string& v, Options* o) { return ParseText(v, &o->baseline); }},
    {"--text-baseline", [](const std::string& v, Options* o) { return ParseText(v, &o->text_baseline); }},
    {"--changes-csv", [](const std::string& v, Options* o) { return ParseText(v, &o->changes_csv); }},
    {"--tolerance", [](const std::string& v, Options* o) { return o->has_tolerance = ParseThreshold(v, &o->tolerance); }},
    // --sizes has messages of its own (ParseSizes).
    {"--sizes",     nullptr},
};
// clang-format on

// The options that take no value.
struct FlagRule {
  const char* name;
  // Returns nothing, as a flag without a value has nothing that could be wrong.
  void (*apply)(Options* options);
};

// clang-format off
const FlagRule kFlagRules[] = {
    {"--fail-on-regression", [](Options* o) { o->fail_on_regression = true; }},
    {"--text-boxes",         [](Options* o) { o->text_boxes = true; }},
};
// clang-format on

const FlagRule* FindFlag(const std::string& name) {
  for (const FlagRule& rule : kFlagRules)
    if (name == rule.name) return &rule;
  return nullptr;
}

const OptionRule* FindRule(const std::string& name) {
  // Names must match in full: a shortened name such as "--base" finds no rule and ends as an
  // unknown argument.
  for (const OptionRule& rule : kOptionRules)
    if (name == rule.name) return &rule;
  return nullptr;
}

bool Apply(const OptionRule& rule, const Argument& argument, Options* options,
           std::string* error) {
  // Must come before the call below, which would go through a null pointer. ParseSizes fills in
  // `error` with the item that was wrong, so no general message is put over it.
  if (rule.apply == nullptr)
    return ParseSizes(argument.value, &options->sizes, error);
  if (rule.apply(argument.value, options)) return true;
  *error = "bad value '" + argument.value + "' for " + argument.name;
  return false;
}

}  // namespace

bool ParseSizes(const std::string& text, std::vector<int>* sizes,
                std::string* error) {
  // The list is emptied first, so a --sizes option replaces the defaults that ParseOptions put
  // there, and a second one replaces the first.
  sizes->clear();
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    // On the last item `comma` is npos and the length is far too large, which substr cuts to the
    // end of the text. "8-16,20" gives "8-16" from 0, then "20" from 5. An empty list or a
    // trailing comma gives an empty item, which ParseSizeItem refuses.
    std::string item = text.substr(start, comma - start);
    if (!ParseSizeItem(item, sizes, error)) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool ParseOptions(int argc, const char* const* argv, Options* options,
                  std::string* error) {
  std::string unused;
  // The result is not looked at, so an edit of kDefaultSizes that made it invalid would go
  // unreported here.
  ParseSizes(kDefaultSizes, &options->sizes, &unused);
  options->weights = {0, 1};
  unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number of cores cannot be told; one worker is the
  // least that can run.
  options->jobs = cores == 0 ? 1 : static_cast<int>(cores);
  // Keeps the arguments as they were given, the program's name included, before any of them is
  // split.
  options->command.assign(argv, argv + argc);
  // Looked for in a pass of its own, so that help is given even beside a bad argument. It matches
  // anywhere, also where another option's value would stand.
  for (int i = 1; i < argc; i++)
    if (std::string(argv[i]) == "--help") {
      options->help = true;
      return true;
    }
  for (int i = 1; i < argc; i++) {
    Argument argument;
    argument.name = argv[i];
    size_t equals = argument.name.find('=');
    // Only an argument that begins with "--" is split, so a stray "a=b" is reported whole. The
    // split is at the first '=', which leaves later ones to the value: "--text=a=b" has the value
    // "a=b".
    if (argument.name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      // The value is copied out before the name is cut short, since the cut drops it.
      argument.value = argument.name.substr(equals + 1);
      argument.name.resize(equals);
      argument.has_value = true;
    }
    // Flags are looked up before the options with values, so that one of them does not swallow the
    // argument after it.
    if (const FlagRule* flag = FindFlag(argument.name)) {
      if (argument.has_value) {
        *error = argument.name + " takes no value";
        return false;
      }
      flag->apply(options);
      continue;
    }
    const OptionRule* rule = FindRule(argument.name);
    if (rule == nullptr) {
      *error = "unknown argument '" + std::string(argv[i]) + "'";
      return false;
    }
    if (!argument.has_value) {
      if (i + 1 >= argc) {
        *error = argument.name + " needs a value";
        return false;
      }
      // The step past the value keeps the loop from reading it as an option. Whatever stands next
      // is taken, even when it begins with "--".
      argument.value = argv[++i];
    }
    if (!Apply(*rule, argument, options, error)) return false;
  }
  // Either order of the two is caught, because the check waits until all arguments are read.
  if (!options->texts.empty() && !options->text_file.empty()) {
    *error = "--text and --text-file cannot be given together";
    return false;
  }
  if (options->only == Only::kReport && options->html.empty()) {
    *error = "--only report needs --html";
    return false;
  }
  // What compares with a baseline needs one.
  const struct {
    const char* name;
    bool given;
  } needs_baseline[] = {
      {"--changes-csv", !options->changes_csv.empty()},
      {"--fail-on-regression", options->fail_on_regression},
  };
  for (const auto& n : needs_baseline)
    if (n.given && !ComparesWithBaseline(*options)) {
      *error = std::string(n.name) + " needs --baseline or --text-baseline";
      return false;
    }
  // Only the glyphs have a diff_sum.
  if (options->has_tolerance && options->baseline.empty()) {
    *error = "--tolerance needs --baseline";
    return false;
  }
  // Two outputs in one file would be written over each other.
  struct Output {
    const char* name;
    const std::string* path;
    // Whether this run uses the path at all; the entries that are not used are left out of the
    // comparisons.
    bool written;
  };
  // The two pictures have default names, so a path that is not empty does not show that they will
  // be made; MakesGlyphs and MakesText decide that.
  const Output outputs[] = {
      {"--out", &options->out, MakesGlyphs(*options)},
      {"--csv", &options->csv, !options->csv.empty()},
      {"--text-out", &options->text_out, MakesText(*options)},
      {"--text-csv", &options->text_csv, !options->text_csv.empty()},
      {"--html", &options->html, !options->html.empty()},
      {"--changes-csv", &options->changes_csv, !options->changes_csv.empty()},
  };
  // Starting j after i compares each pair once and no output with itself. SameFile goes by the
  // file and not the spelling, so "a.csv" and "./a.csv" in one folder are caught.
  for (size_t i = 0; i < std::size(outputs); i++)
    for (size_t j = i + 1; j < std::size(outputs); j++)
      if (outputs[i].written && outputs[j].written &&
          SameFile(*outputs[i].path, *outputs[j].path)) {
        *error = std::string(outputs[i].name) + " and " + outputs[j].name +
                 " name the same file '" + *outputs[j].path + "'";
        return false;
      }
  // A baseline is read, never written: accepting a run as the next
  // baseline is a step of its own (a copy), not a side effect of the gate.
  const Output inputs[] = {
      {"--baseline", &options->baseline, !options->baseline.empty()},
      {"--text-baseline", &options->text_baseline,
       !options->text_baseline.empty()},
  };
  // Each baseline is held against each output, but the two baselines not against each other, as
  // both are only read.
  for (const Output& input : inputs)
    for (const Output& output : outputs)
      if (input.written && output.written &&
          SameFile(*input.path, *output.path)) {
        *error = std::string(input.name) + " and " + output.name +
                 " name the same file '" + *output.path + "'";
        return false;
      }
  return true;
}

// The defaults, limits and exit codes are written out in this text, so a change to kDefaultSizes,
// a bound or an option rule has to be repeated here.
void PrintUsage(std::FILE* stream) {
  std::fputs(
      "Usage: glyphmere-sheet [options]\n"
      "Draws the 52 characters of the three sources (Win, Ros, Wine) at\n"
      "several pixel sizes into one PNG sheet, as the dialog draws them,\n"
      "with overlays against a reference source and the differences\n"
      "measured; and lines of Hebrew text shaped in the three sources into\n"
      "a second sheet, with each mark's place on its letter measured.\n"
      "\n"
      "  --sizes LIST       sizes and ranges, e.g. 8-16,20,32; each 1 to 256\n"
      "                     (default 8-16,20,24,32,48)\n"
      "  --weight W         regular, bold or both (default both)\n"
      "  --reference S      Win, Ros or Wine: the source the others are\n"
      "                     measured against (default Win)\n"
      "  --out FILE         the PNG sheet (default glyphmere-sheet.png)\n"
      "  --csv FILE         also write the metrics table as CSV\n"
      "  --zoom N           magnify every cell N times, 1 to 16 (default:\n"
      "                     each size enough for about 48 pixels)\n"
      "  --fail-over X      exit 1 when a glyph of another source than the\n"
      "                     reference has a diff_sum over X, or is missing,\n"
      "                     failed or oversized\n"
      "  --text STRING      a line of text (UTF-8) to shape; repeat for more\n"
      "                     lines (default: the built-in lines)\n"
      "  --text-file FILE   the lines to shape, one a line (UTF-8)\n"
      "  --text-out FILE    the text's PNG sheet (default glyphmere-text.png)\n"
      "  --text-csv FILE    also write the text table as CSV: a row per\n"
      "                     size, weight, line, character and source\n"
      "  --text-boxes       draw the text picture's lines glyph by glyph as\n"
      "                     the dialog does (advance boxes and outlines)\n"
      "                     instead of as text\n"
      "  --only P           glyphs or text: make only that picture; report:\n"
      "                     make no picture, only the --html report (a table\n"
      "                     or report asked for is still written)\n"
      "  --html DIR         also write a report to read in a browser:\n"
      "                     DIR/index.html, its script, style and data, and\n"
      "                     a picture of the cells of each size and weight\n"
      "  --fail-marks PX    exit 1 when the ink of a mark of another source\n"
      "                     than the reference lands more than PX pixels (in\n"
      "                     x or y) from where the reference's lands on its\n"
      "                     letter, or the mark is missing or failed\n"
      "  --baseline FILE    compare the glyphs with the --csv table of an\n"
      "                     earlier run: each row unchanged, improved,\n"
      "                     regressed, new or gone\n"
      "  --text-baseline FILE  compare the text with the --text-csv table of\n"
      "                     an earlier run\n"
      "  --tolerance T      a diff_sum change of up to T is no change\n"
      "                     (default 0)\n"
      "  --changes-csv FILE write a row per row that changed against the\n"
      "                     baselines, with its values before and after\n"
      "  --fail-on-regression  exit 1 when a row regressed against a\n"
      "                     baseline\n"
      "  --jobs N           worker threads (default: the machine's cores)\n"
      "  --hinting H        native (the dialog's, the default), none, light,\n"
      "                     mono (one bit a pixel) or auto (FreeType's\n"
      "                     autohinter)\n"
      "  --interpreter V    FreeType's TrueType interpreter, 35 or 40\n"
      "                     (default: FreeType's own, as in the dialog)\n"
      "  --dir DIR          the folder of the six font files (default: the\n"
      "                     current one); the Win files fall back to the\n"
      "                     Windows fonts folder, as in the dialog program\n"
      "  --help             this text\n"
      "\n"
      "Standard output carries the summary and, for a glyph FreeType cannot\n"
      "load or render, the name of the failed call (FT_Load_Glyph or\n"
      "FT_Render_Glyph), and each glyph left undrawn as oversized (reaching\n"
      "more than 4 em left, 10 em right or 4 em up or down from its pen\n"
      "origin).\n"
      "Errors go to standard error, one line each. Outputs are put in place\n"
      "only when the whole run succeeded.\n"
      "\n"
      "Exit codes: 0 the sheets were made; 1 the --fail-over or --fail-marks\n"
      "gate failed, or with --fail-on-regression a row regressed; 2 to 7 a\n"
      "font file could not be opened (2 Win, 3 Ros, 4 Wine, 5 to 7 the bold\n"
      "files); 64 bad arguments; 65 a line of text is not valid UTF-8, holds\n"
      "a NUL or is longer than 256 characters, or the --text-file is empty,\n"
      "or a baseline is not a table of this program of this --reference;\n"
      "66 the --text-file or a baseline cannot be read; 70 FreeType cannot\n"
      "start; 73 an output file cannot be written, or a picture would be\n"
      "over 1000000 px a side (the tables are still written).\n",
      stream);
}

// Divides 48 by the size, rounding up, so that a cell comes to at least 48 pixels unless the cap
// cuts it: 20 gives 67 / 20 = 3, or 60 pixels, and 48 gives 95 / 48 = 1. The size must not be 0;
// the sizes ParseSizes lets through start at 1.
int DefaultZoom(int size) {
  int zoom = (48 + size - 1) / size;
  return zoom < 1 ? 1 : zoom > kMaxZoom ? kMaxZoom : zoom;
}

int ZoomFor(const Options& options, int size) {
  // Zero means that --zoom was not given; it cannot be asked for, as the option takes 1 or more.
  return options.zoom != 0 ? options.zoom : DefaultZoom(size);
}

std::string ModeName(const Options& options) {
  std::string name = "hinting ";
  name += kHintingNames[static_cast<int>(options.hinting)];
  name += ", interpreter ";
  // An interpreter of 0 is one that was not chosen, and is named as the library's default instead
  // of by number; a chosen one reads as in "hinting light, interpreter 35".
  name += options.interpreter != 0 ? std::to_string(options.interpreter)
                                   : std::string("FreeType's default");
  return name;
}

}  // namespace sheet
