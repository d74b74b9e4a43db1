// The sheet's command line: every option takes its value as the next
// argument or after '=', and any argument the program does not know is an
// error, so that a typo in a CI script fails instead of being ignored.
#include "sheet/cli/options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <thread>

#include "sheet/cli/output_list.h"
#include "sheet/fonts/charset.h"
#include "sheet/fonts/sources.h"
#include "sheet/io/inputs.h"

namespace sheet {

namespace {

// Expanded by ParseSizes like a --sizes value: 8 to 16 is nine sizes, and with 20, 24, 32 and 48
// there are thirteen. The help of --sizes repeats this list as text, so a change here has to be
// made there too.
const char kDefaultSizes[] = "8-16,20,24,32,48";

// A whole decimal number of digits only (no sign, no blanks) within
// [low, high].
bool ParseInt(const std::string& text, int low, int high, int* value) {
  // Nine digits at most keep the number below 1000000000, which fits even a 32-bit long, so strtol
  // cannot overflow and errno need not be looked at. The limit is on characters, not on the value:
  // "008" is read as 8, while ten zeros are refused.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  long parsed = std::strtol(text.c_str(), nullptr, 10);
  // The range is checked before anything is stored, so a refused text leaves the caller's value as
  // it was.
  if (parsed < low || parsed > high) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// Appends the sizes of one list item, a single number or an inclusive range: "20" gives 20 and
// "8-10" gives 8, 9 and 10. Nothing is appended for an item that is refused.
bool ParseSizeItem(const std::string& item, std::vector<int>* sizes,
                   std::string* error) {
  // The first dash splits the item, so a sign cannot slip through: "-5" has an empty low end, "8-"
  // an empty high end, and ParseInt refuses both. In "8-10-12" the high end is "10-12", which is
  // not all digits.
  size_t dash = item.find('-');
  int first = 0, last = 0;
  bool ok =
      dash == std::string::npos
          ? ParseInt(item, kMinSize, kMaxSize, &first)
          : ParseInt(item.substr(0, dash), kMinSize, kMaxSize, &first) &&
                ParseInt(item.substr(dash + 1), kMinSize, kMaxSize, &last);
  // A single size is a range of one, so the check and the loop below serve both forms.
  if (dash == std::string::npos) last = first;
  if (!ok || last < first) {
    *error = "bad size '" + item +
             "': sizes are whole numbers from 1 to 256, ranges low-high";
    return false;
  }
  for (int size = first; size <= last; size++) sizes->push_back(size);
  return true;
}

// Weights are indexes, 0 for regular and 1 for bold, the same numbers ChooseSources tests and
// fills in by default. An unknown word leaves the list untouched.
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
  // The match is exact, case included. The result is the position in the array, so a caller that
  // casts it to an enum depends on the names standing in the enum's order.
  for (size_t i = 0; i < N; i++)
    if (text == names[i]) {
      *index = static_cast<int>(i);
      return true;
    }
  return false;
}

// Reads a finite number of zero or more, such as "0.5" or "1e2"; the value is stored only on
// success.
bool ParseThreshold(const std::string& text, double* value) {
  // For an empty text strtod would stop at the terminating NUL and return 0, which the test of
  // `end` below would accept as a number.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod reports a range error through errno but does not reset it on success, so an older error
  // would otherwise refuse a good number. The finite test is needed besides, because strtod also
  // reads "inf" and "nan" without an error.
  errno = 0;
  double parsed = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno != 0 || !std::isfinite(parsed) || parsed < 0)
    return false;
  *value = parsed;
  return true;
}

// One option and its value: "--name value" or "--name=value".
struct Argument {
  std::string name;
  std::string value;
  // Tells "--name=", whose value is given and empty, from "--name", whose value is still to be
  // taken from the next argument.
  bool has_value = false;
};

// The index in kHintingNames is cast straight to Hinting, and ModeName casts back the other way,
// so the two must keep the same order.
bool ParseHinting(const std::string& text, Hinting* hinting) {
  int index = 0;
  if (!ParseName(text, kHintingNames, &index)) return false;
  *hinting = static_cast<Hinting>(index);
  return true;
}

// Compares the text itself, so "040" is refused. Only 35 or 40 is ever stored here, which leaves 0
// free to mean that the option was not given, as ModeName reads it.
bool ParseInterpreter(const std::string& text, int* interpreter) {
  // clang-format off
  if (text == "35") *interpreter = 35;
  else if (text == "40") *interpreter = 40;
  else return false;
  // clang-format on
  return true;
}

bool ParseText(const std::string& text, std::string* value) {
  // An empty value is refused, so an empty string in Options can stand for an option that was not
  // given. ParseOptions and ChooseSources rely on this when they test html, text_file, baseline,
  // changes_csv, dir and reference_name.
  if (text.empty()) return false;
  *value = text;
  return true;
}

// One more line; its characters are checked when the run starts, where bad
// text has an exit code of its own.
bool AddLine(const std::string& text, std::vector<std::string>* lines) {
  // With empty lines refused, a list of texts that is not empty means --text was given, which is
  // what the check against --text-file asks.
  if (text.empty()) return false;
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

// The options: each with its value's name (null for a flag), its help
// text and what it does with its value. The one list that recognises an
// option, applies it and prints its usage.
struct OptionRule {
  const char* name;
  // Also decides how ParseOptions reads the option: with null a value after '=' is an error,
  // otherwise one has to follow.
  const char* value;
  // A newline in the help continues it on the next line, where PrintUsage adds the indent; the
  // text itself holds no indent and no final newline.
  const char* help;
  // Returns false to refuse the value. It may put its own reason in `error`; if that stays empty,
  // Apply writes the generic message.
  bool (*apply)(const std::string& value, Options* options, std::string* error);
};

// A rule whose value is refused with the generic message.
#define VALUE(body) \
  [](const std::string& v, Options* o, std::string*) -> bool { return body; }
// Like VALUE, a lambda without captures, so that it converts to the plain function pointer in
// OptionRule. A VALUE body may be an assignment, as in `o->gate = ParseThreshold(...)`: the one
// result both switches the gate on and tells Apply that the value was good.
#define FLAG(body)                                           \
  [](const std::string&, Options* o, std::string*) -> bool { \
    body;                                                    \
    return true;                                             \
  }

// Only collects the source. Its number, repeated names and bold file are judged in ChooseSources,
// once the whole command line is known.
bool AddSource(const std::string& v, Options* o, std::string* error) {
  Source source;
  if (!ParseSourceArgument(v, &source, error)) return false;
  o->sources_given = true;
  o->command_sources.push_back(source);
  return true;
}

// clang-format off
const OptionRule kOptionRules[] = {
    {"--source", "NAME=FILE[,BOLD_FILE]",
     "a source to compare, in column order; repeat for\n"
     "more (1 to 16). NAME: 1 to 24 letters, digits, '.',\n"
     "'_', '+' or '-', each source's own; a FILE may name\n"
     "a face of a collection, FILE#INDEX (default 0). A\n"
     "bare argument FILE is a source too, named after the\n"
     "file without its extension (default: the six files\n"
     "of --dir)",
     AddSource},
    {"--sizes", "LIST",
     "sizes and ranges, e.g. 8-16,20,32; each 1 to 256\n"
     "(default 8-16,20,24,32,48)",
     [](const std::string& v, Options* o, std::string* e) { return ParseSizes(v, &o->sizes, e); }},
    {"--weight", "W",
     "regular, bold or both (default both when every\n"
     "source has a bold file, else regular)",
     VALUE(o->weight_given = ParseWeight(v, &o->weights))},
    {"--reference", "S",
     "the source the others are measured against, by\n"
     "name (default: the first; Win for the six files)",
     VALUE(ParseText(v, &o->reference_name))},
    {"--chars", "SET",
     "the characters to draw, a comma list in order:\n"
     "U+05D0, a range U+05D0-U+05EA, a character, list\n"
     "(the dialog's 52, the default), hebrew (every\n"
     "assigned one of U+0590-U+05FF and U+FB1D-U+FB4F) or\n"
     "font (every one the reference's regular face maps);\n"
     "duplicates dropped, the first kept",
     [](const std::string& v, Options* o, std::string* e) { return ParseChars(v, &o->chars, e); }},
    {"--out", "FILE", "the PNG sheet (default glyphmere-sheet.png)",
     VALUE(ParseText(v, &o->out))},
    {"--csv", "FILE", "also write the metrics table as CSV",
     VALUE(ParseText(v, &o->csv))},
    {"--zoom", "N",
     "magnify every cell N times, 1 to 16 (default:\n"
     "each size enough for about 48 pixels)",
     VALUE(ParseInt(v, 1, kMaxZoom, &o->zoom))},
    {"--fail-over", "X",
     "exit 1 when a glyph of another source than the\n"
     "reference has a diff_sum over X, or is missing,\n"
     "failed or oversized",
     VALUE(o->gate = ParseThreshold(v, &o->fail_over))},
    {"--text", "STRING",
     "a line of text (UTF-8) to shape; repeat for more\n"
     "lines (default: the built-in lines)",
     VALUE(AddLine(v, &o->texts))},
    {"--text-file", "FILE", "the lines to shape, one a line (UTF-8)",
     VALUE(ParseText(v, &o->text_file))},
    {"--text-out", "FILE", "the text's PNG sheet (default glyphmere-text.png)",
     VALUE(ParseText(v, &o->text_out))},
    {"--text-csv", "FILE",
     "also write the text table as CSV: a row per\n"
     "size, weight, line, character and source",
     VALUE(ParseText(v, &o->text_csv))},
    {"--text-boxes", nullptr,
     "draw the text picture's lines glyph by glyph as\n"
     "the dialog does (advance boxes and outlines)\n"
     "instead of as text",
     FLAG(o->text_boxes = true)},
    {"--only", "P",
     "glyphs or text: make only that picture; report:\n"
     "make no picture, only the --html report (a table\n"
     "or report asked for is still written)",
     VALUE(ParseOnly(v, &o->only))},
    {"--html", "DIR",
     "also write a report to read in a browser:\n"
     "DIR/index.html, its script, style and data, and\n"
     "a picture of the cells of each size and weight",
     VALUE(ParseText(v, &o->html))},
    {"--fail-marks", "PX",
     "exit 1 when the ink of a mark of another source\n"
     "than the reference lands more than PX pixels (in\n"
     "x or y) from where the reference's lands on its\n"
     "letter, or the mark is missing or failed",
     VALUE(o->marks_gate = ParseThreshold(v, &o->fail_marks))},
    {"--baseline", "FILE",
     "compare the glyphs with the --csv table of an\n"
     "earlier run: each row unchanged, improved,\n"
     "regressed, new or gone",
     VALUE(ParseText(v, &o->baseline))},
    {"--text-baseline", "FILE",
     "compare the text with the --text-csv table of\n"
     "an earlier run",
     VALUE(ParseText(v, &o->text_baseline))},
    {"--tolerance", "T",
     "a diff_sum change of up to T is no change\n"
     "(default 0)",
     VALUE(o->has_tolerance = ParseThreshold(v, &o->tolerance))},
    {"--changes-csv", "FILE",
     "write a row per row that changed against the\n"
     "baselines, with its values before and after",
     VALUE(ParseText(v, &o->changes_csv))},
    {"--fail-on-regression", nullptr,
     "exit 1 when a row regressed against a\n"
     "baseline",
     FLAG(o->fail_on_regression = true)},
    {"--jobs", "N",
     "worker threads (default, and at most: the\n"
     "machine's cores)",
     VALUE(ParseInt(v, 1, 1024, &o->jobs))},
    {"--hinting", "H",
     "native (the dialog's, the default), none, light,\n"
     "mono (one bit a pixel) or auto (FreeType's\n"
     "autohinter)",
     VALUE(ParseHinting(v, &o->hinting))},
    {"--interpreter", "V",
     "FreeType's TrueType interpreter, 35 or 40\n"
     "(default: FreeType's own, as in the dialog)",
     VALUE(ParseInterpreter(v, &o->interpreter))},
    {"--dir", "DIR",
     "the folder of the six font files (default: the\n"
     "current one), a path of this system as given;\n"
     "the Win files fall back to the Windows fonts\n"
     "folder, as in the dialog program; not with\n"
     "sources named on the command line",
     VALUE(ParseText(v, &o->dir))},
    {"--help", nullptr, "this text", FLAG(o->help = true)},
};
// clang-format on

#undef VALUE
#undef FLAG

// Looks for the full name; abbreviations are not recognised. The pointer is into the static table,
// so it stays valid, and null means an unknown option.
const OptionRule* FindRule(const std::string& name) {
  for (const OptionRule& rule : kOptionRules)
    if (name == rule.name) return &rule;
  return nullptr;
}

bool Apply(const OptionRule& rule, const Argument& argument, Options* options,
           std::string* error) {
  // Emptied first because an empty message after a refusal is the sign that the rule gave no
  // reason; text left from before would be taken for one.
  error->clear();
  if (rule.apply(argument.value, options, error)) return true;
  if (error->empty())
    *error = "bad value '" + Escaped(argument.value) + "' for " + argument.name;
  return false;
}

// The sources of the command line checked and put in place, the reference
// and the weights chosen from them.
bool ChooseSources(Options* options, std::string* error) {
  // Sources named on the command line replace the default ones as a whole and are never mixed with
  // them. That is also why --dir, which only says where the six files are, is refused beside them.
  if (options->sources_given) {
    if (!options->dir.empty()) {
      *error =
          "--dir names the folder of the six files, not of sources named on "
          "the command line";
      return false;
    }
    if (options->command_sources.size() > static_cast<size_t>(kMaxSources)) {
      *error = std::to_string(options->command_sources.size()) +
               " sources: at most " + std::to_string(kMaxSources);
      return false;
    }
    options->sources = Sources();
    // Marks the list as named by the user. The test of font_set further down then goes on to
    // choose or check the weights by the bold files these sources have.
    options->sources.font_set = false;
    for (const Source& source : options->command_sources) {
      // Each name is looked up among those already added, so the second of two equal names is the
      // one refused. Names have to be unique because --reference finds its source by name.
      if (options->sources.Find(source.name) >= 0) {
        *error = "the source name '" + source.name + "' is given twice";
        return false;
      }
      options->sources.list.push_back(source);
    }
  }
  const Sources& sources = options->sources;
  // An index into the sources, the first unless --reference names another. It is looked up only
  // now that the list is final, so --reference may stand before the --source it names.
  options->reference = 0;
  if (!options->reference_name.empty()) {
    options->reference = sources.Find(options->reference_name);
    if (options->reference < 0) {
      std::string names;
      for (const std::string& name : sources.Names())
        names += (names.empty() ? "" : ", ") + name;
      *error = "unknown reference '" + Escaped(options->reference_name) +
               "': the sources are " + names;
      return false;
    }
  }
  // The six files keep the weights they have by now: those of --weight, or the two ParseOptions
  // sets as its default.
  if (sources.font_set) return true;
  // Without --weight a missing bold file is no error: bold is drawn only when every source has it.
  // With A=a.ttf,ab.ttf and B=b.ttf the weights become regular alone.
  if (!options->weight_given) {
    options->weights =
        sources.AllBold() ? std::vector<int>{0, 1} : std::vector<int>{0};
    return true;
  }
  // Weights that were asked for are not reduced silently. With the same A and B, "--weight both"
  // fails and names B, the first source without a bold file.
  for (int weight : options->weights)
    for (const Source& source : sources.list)
      if (weight == 1 && !source.HasBold()) {
        *error = "the source '" + source.name +
                 "' has no bold file (--source NAME=FILE,BOLD_FILE), and "
                 "--weight asks for bold";
        return false;
      }
  return true;
}

}  // namespace

// Reads the comma list of --sizes. With "8-10,20" the first item adds 8, 9 and 10, the next one
// starts at index 5 and adds 20. On a bad item the list keeps what was added before it.
bool ParseSizes(const std::string& text, std::vector<int>* sizes,
                std::string* error) {
  // A --sizes value replaces the default list that ParseOptions put there, and a second --sizes
  // replaces the first.
  sizes->clear();
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    // For the last item `comma` is npos and the length far too large, which substr cuts at the end
    // of the text. An empty item, as after a trailing comma, reaches ParseInt as an empty text and
    // is refused.
    std::string item = text.substr(start, comma - start);
    if (!ParseSizeItem(item, sizes, error)) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Works in four steps: defaults, the arguments in order, the sources with their reference and
// weights, then the rules between options. It stops at the first error, and `options` may then be
// filled in part.
bool ParseOptions(int argc, const char* const* argv, Options* options,
                  std::string* error) {
  std::string unused;
  ParseSizes(kDefaultSizes, &options->sizes, &unused);
  options->weights = {0, 1};
  // hardware_concurrency may return 0 when the number is not known; one worker is used then.
  unsigned cores = std::thread::hardware_concurrency();
  options->jobs = cores == 0 ? 1 : static_cast<int>(cores);
  options->command.assign(argv, argv + argc);
  // Help wins wherever it stands, even after an argument that would be refused or in the place of
  // another option's value. The rest is then left unparsed and unchecked, so a caller has to look
  // at `help` before it uses the other options.
  for (int i = 1; i < argc; i++)
    if (std::string(argv[i]) == "--help") {
      options->help = true;
      return true;
    }
  // Options are applied in the order given. Of a repeated option with a single value the last one
  // counts, while --text, --source and bare files add to their lists.
  for (int i = 1; i < argc; i++) {
    Argument argument;
    argument.name = argv[i];
    size_t equals = argument.name.find('=');
    // Only an argument that starts with "--" is split, so a file named "a=b.ttf" stays whole. The
    // split is at the first '=': "--source=Win=a.ttf" gives the name "--source" and the value
    // "Win=a.ttf".
    if (argument.name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      argument.value = argument.name.substr(equals + 1);
      // The name is cut only after the value has been copied out of it.
      argument.name.resize(equals);
      argument.has_value = true;
    }
    // A lone "-" is too short to be an option and is taken as a file name; "-x" counts as an
    // option and fails as an unknown argument.
    bool option = argument.name.size() > 1 && argument.name[0] == '-';
    if (!option) {
      Source source;
      if (!SourceOfFile(argv[i], &source, error)) return false;
      options->sources_given = true;
      options->command_sources.push_back(source);
      continue;
    }
    const OptionRule* rule = FindRule(argument.name);
    if (rule == nullptr) {
      *error = "unknown argument '" + Escaped(argv[i]) + "'";
      return false;
    }
    if (rule->value == nullptr) {
      if (argument.has_value) {
        *error = argument.name + " takes no value";
        return false;
      }
    } else if (!argument.has_value) {
      if (i + 1 >= argc) {
        *error = argument.name + " needs a value";
        return false;
      }
      // The next argument is the value whatever it looks like, so a text may begin with a dash.
      // Advancing `i` keeps the loop from reading it again as an argument of its own.
      argument.value = argv[++i];
    }
    if (!Apply(*rule, argument, options, error)) return false;
  }
  // Has to wait for the end of the loop, since --reference, --weight and --dir may come before or
  // after the sources they are checked against.
  if (!ChooseSources(options, error)) return false;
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
  // Either table will do for these two, unlike --tolerance below, which acts on the glyph table
  // alone.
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
  // Comes last, when the paths it checks are final and the rules above have passed.
  return CheckOutputPaths(*options, error);
}

// The names with their leading dashes, in the table's order, taken from the same rules that parse
// them, so a new option appears here by itself.
std::vector<std::string> OptionNames() {
  std::vector<std::string> names;
  for (const OptionRule& rule : kOptionRules) names.push_back(rule.name);
  return names;
}

void PrintUsage(std::FILE* stream) {
  std::fputs(
      "Usage: glyphmere-sheet [options] [FILE...]\n"
      "Draws characters of several sources of a typeface (by default the\n"
      "dialog's 52 of its three sources, Win, Ros and Wine) at several pixel\n"
      "sizes into one PNG sheet, as the dialog draws them, with overlays\n"
      "against a reference source and the differences measured; and lines\n"
      "of Hebrew text shaped in every source into a second sheet, with each\n"
      "mark's place on its letter measured.\n"
      "\n",
      stream);
  // The option and its value in a column of 21, its help beside it.
  constexpr size_t kColumn = 21;
  // The help begins at column 21 when the option leaves room: "  --out FILE" is 12 characters and
  // gets 9 spaces. From 21 to 23 characters it follows after two spaces, as for "
  // --fail-on-regression" with 22. From 24 on, as for --source with 32, it starts on a line of its
  // own.
  for (const OptionRule& rule : kOptionRules) {
    std::string line = std::string("  ") + rule.name;
    if (rule.value != nullptr) line += std::string(" ") + rule.value;
    // A long option's help starts on the next line.
    line += line.size() < kColumn ? std::string(kColumn - line.size(), ' ')
            : line.size() + 2 <= kColumn + 4 ? std::string(2, ' ')
                                             : "\n" + std::string(kColumn, ' ');
    for (const char* c = rule.help; *c != '\0'; c++) {
      line += *c;
      // The lines after the first are indented to the same column, so the help stays in one block.
      if (*c == '\n') line += std::string(kColumn, ' ');
    }
    std::fprintf(stream, "%s\n", line.c_str());
  }
  std::fputs(
      "\n"
      "The glyph table's figures, each glyph against the reference's of the\n"
      "same size, weight and character, both pen origins at one point:\n"
      "  ink          the glyph's coverage summed, in whole pixels (255 a\n"
      "               pixel): 12.5 is as much gray as 12.5 black pixels\n"
      "  diff_pixels  the pixels whose coverage differs at all\n"
      "  diff_sum     the coverage differences summed, in whole pixels: 0\n"
      "               for the same pixels, under 1 for gray levels changed\n"
      "               here and there, and for a letter moved a pixel\n"
      "               sideways about its vertical edges' length (20 to 45\n"
      "               at 16 px);\n"
      "               --fail-over 1 fails any visible change, --tolerance\n"
      "               0.5 lets a baseline's gray-level noise pass\n"
      "  iou          the pixels inked (coverage 128 or more) in both over\n"
      "               those inked in either: 1 alike, 0 nothing in common\n"
      "Statuses of the glyph table:\n"
      "  reference    the reference's own glyph\n"
      "  same         the same pixels at the same place, the same advance\n"
      "  shifted      the same pixels moved, or another advance\n"
      "  differs      other pixels (diff_sum says how much)\n"
      "  missing      the font lacks the character, the reference has it\n"
      "  oversized    too large to draw (the bound below); not rendered\n"
      "  failed       FreeType could not load or render the glyph\n"
      "Statuses of the text table: reference; same (a mark's ink lands on\n"
      "its letter within half a pixel of the reference's, or a letter's own\n"
      "advance, as drawn, equals the reference's); moved (a mark's does\n"
      "not); advance (a letter's does not); composed (drawn within another\n"
      "character's glyph in one of the two only); missing; failed.\n"
      "\n"
      "Standard output carries the summary and, for a glyph FreeType cannot\n"
      "size, load or render, the name of the failed call (FT_Set_Pixel_Sizes\n"
      "for a font of strikes only at a size it has none for, FT_Load_Glyph\n"
      "or FT_Render_Glyph), and each glyph left undrawn as oversized\n"
      "(reaching more than 4 em left, 10 em right or 4 em up or down from\n"
      "its pen origin).\n"
      "Errors go to standard error, one line each, a control character or\n"
      "invalid UTF-8 of the user's as \\xHH. Outputs are flushed to the disk\n"
      "and put in place only when the whole run succeeded; an output may\n"
      "not name an input (a font, the --text-file, a baseline) or a file the\n"
      "report writes, nor be a link to nothing. The --text-file and the\n"
      "baselines are read to at most 64 MiB (67108864 bytes).\n"
      "\n"
      "Exit codes: 0 the sheets were made; 1 the --fail-over or --fail-marks\n"
      "gate failed, or with --fail-on-regression a row regressed; 2 to 7 a\n"
      "font file of the six could not be opened (2 Win, 3 Ros, 4 Wine, 5 to\n"
      "7 the bold files); 64 bad arguments; 65 a line of text is not valid\n"
      "UTF-8, holds a NUL or is longer than 256 characters, or the\n"
      "--text-file is empty, or it or a baseline is over 64 MiB, or a\n"
      "baseline is not a table of this program of this --reference, or\n"
      "--chars names no character; 66 the --text-file, a baseline or a\n"
      "source's font file cannot be read or opened, or has no face of the\n"
      "index asked for; 70 FreeType cannot\n"
      "start; 73 an output file cannot be written, or a picture would be\n"
      "over 1000000 px a side (no output then replaces a file).\n",
      stream);
}

int DefaultZoom(int size) {
  // Division rounded up, so the magnified size reaches the target height rather than falling short
  // of it. For the 48 pixels the usage names, size 20 gives (48 + 19) / 20 = 3, which is 60
  // pixels, and size 256 gives 1. `size` must not be 0; ParseSizes lets none below 1 through.
  int zoom = (kZoomTargetHeight + size - 1) / size;
  return zoom < 1 ? 1 : zoom > kMaxZoom ? kMaxZoom : zoom;
}

int ZoomFor(const Options& options, int size) {
  // --zoom accepts nothing below 1, so 0 can only mean that it was not given, and each size then
  // gets its own zoom.
  return options.zoom != 0 ? options.zoom : DefaultZoom(size);
}

// Gives a text such as "hinting light, interpreter 40". An interpreter of 0 means none was chosen,
// so the default is named without a number.
std::string ModeName(const Options& options) {
  std::string name = "hinting ";
  name += kHintingNames[static_cast<int>(options.hinting)];
  name += ", interpreter ";
  name += options.interpreter != 0 ? std::to_string(options.interpreter)
                                   : std::string("FreeType's default");
  return name;
}

}  // namespace sheet
