// The sheet's run, stage by stage: the inputs read and the fonts opened;
// every product's files opened; pass 1 over the glyphs and the text's pass
// on the workers; each product checked, drawn and written in turn; the
// products put in place only when all of them were written; then the
// gates. The exit codes are chosen here and in main() alone.
#include "sheet/run.h"

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sheet/baseline/baseline.h"
#include "sheet/cli/exit_codes.h"
#include "sheet/cli/output_list.h"
#include "sheet/draw/compose.h"
#include "sheet/fonts/charset.h"
#include "sheet/fonts/fonts.h"
#include "sheet/glyphs/pass.h"
#include "sheet/io/errors.h"
#include "sheet/io/summary.h"
#include "sheet/io/timing.h"
#include "sheet/pool.h"
#include "sheet/product.h"
#include "sheet/text/lines.h"
#include "sheet/text/pass.h"

namespace sheet {

namespace {

// The exit code of an input that cannot be used, of the two its kind has.
int ExitCode(InputError error, int unreadable, int invalid) {
  return error == InputError::kUnreadable ? unreadable : invalid;
}

// The lines and the baselines. A baseline that cannot be used stops the
// run before it writes.
int ReadInputs(RunResults* run) {
  const Options& options = run->options;
  std::string error;
  if (run->text) {
    InputError read = LoadLines(options.texts, options.text_file,
                                &run->text_pass.lines, &error);
    if (read != InputError::kNone) {
      PrintError(error);
      return ExitCode(read, kExitNoText, kExitBadText);
    }
  }
  Changes& changes = run->changes;
  if (!options.baseline.empty()) {
    changes.glyphs.compared = true;
    changes.glyphs.path = options.baseline;
    InputError read = ReadGlyphBaseline(options.baseline,
                                        options.sources.Name(options.reference),
                                        &changes.glyphs.baseline, &error);
    if (read != InputError::kNone) {
      PrintError(error);
      return ExitCode(read, kExitNoBaseline, kExitBadBaseline);
    }
  }
  if (!options.text_baseline.empty()) {
    changes.text.compared = true;
    changes.text.path = options.text_baseline;
    InputError read = ReadTextBaseline(options.text_baseline,
                                       options.sources.Name(options.reference),
                                       &changes.text.baseline, &error);
    if (read != InputError::kNone) {
      PrintError(error);
      return ExitCode(read, kExitNoBaseline, kExitBadBaseline);
    }
  }
  return kExitMade;
}

// The sources' faces and the characters they are compared in.
int OpenFonts(RunResults* run) {
  const Options& options = run->options;
  run->sources = options.sources;
  FontsError fonts = OpenFontSet(options.dir, &run->sources);
  if (fonts.kind != FontsError::kNone) PrintError(fonts.message);
  switch (fonts.kind) {
    case FontsError::kNone:
      break;
    case FontsError::kNoFreeType:
      return kExitSoftware;
    case FontsError::kFontSetFile:
      // The six files end the run as they end the dialog program.
      return fonts.font_set_code;
    case FontsError::kSourceFile:
      return kExitNoFont;
  }
  run->characters = ResolveChars(options.chars, LoadCharacters(),
                                 MainFace(options.reference, 0));
  if (run->characters.empty()) {
    PrintError("--chars names no character of the reference, " +
               options.sources.Name(options.reference));
    return kExitNoCharacters;
  }
  return kExitMade;
}

// A font the run reads is never written, whatever name, link or hard link
// an output reaches it by (the options have checked the others).
int CheckOutputsAgainstFonts(const RunResults& run) {
  const Options& options = run.options;
  for (const OutputEntry& o : kOutputs) {
    if (!o.made(options)) continue;
    std::string font = run.sources.FontFileAt(o.Path(options));
    if (!font.empty()) {
      PrintError(std::string(o.option) + " '" + o.Path(options) +
                 "' names the font file '" + font + "'");
      return kExitUsage;
    }
  }
  return kExitMade;
}

int StartWorkers(RunResults* run) {
  const Options& options = run->options;
  // More workers than cores only cost each its faces and buffers.
  int jobs = options.jobs;
  unsigned cores = std::thread::hardware_concurrency();
  if (cores > 0 && jobs > static_cast<int>(cores)) {
    jobs = static_cast<int>(cores);
    PrintError("--jobs " + std::to_string(options.jobs) + " taken as " +
               std::to_string(jobs) + ", the machine's cores");
  }
  run->pool =
      std::make_unique<WorkerPool>(jobs, run->sources, options.interpreter);
  if (!run->pool->Ready()) {
    PrintError("a worker thread could not open the fonts with FreeType");
    return kExitSoftware;
  }
  return kExitMade;
}

// This run's rows against the baselines', as the tables write them.
void CompareWithBaselines(RunResults* run) {
  const Options& options = run->options;
  Changes& changes = run->changes;
  if (changes.glyphs.compared) {
    changes.glyphs.now = GlyphRows(run->glyph_pass.results, options.sizes,
                                   options.weights, run->characters);
    CompareGlyphTables(options.tolerance, &changes.glyphs);
  }
  if (changes.text.compared) {
    const TextResults& text = run->text_pass.results;
    changes.text.now =
        TextRows(text, options.sizes, options.weights, options.reference);
    CompareTextTables(&changes.text);
    IndexTextRows(text, &changes);
  }
}

int Gates(const RunResults& run) {
  const Options& options = run.options;
  if (run.glyphs && options.gate &&
      GateFails(run.glyph_pass.results, options.reference, options.fail_over))
    return kExitGateFailed;
  if (run.text && options.marks_gate &&
      MarksGateFails(run.text_pass.results, options.reference,
                     options.fail_marks))
    return kExitGateFailed;
  if (options.fail_on_regression &&
      (run.changes.glyphs.Regressed() || run.changes.text.Regressed()))
    return kExitGateFailed;
  return kExitMade;
}

int Make(RunResults* run, bool quiet) {
  const Options& options = run->options;
  Timings* timings = run->timings;
  auto start = Clock::now();
  // The glyphs are measured for their picture, their table, the report
  // or their baseline, the lines for theirs.
  const bool html = !options.html.empty();
  run->glyphs = MakesGlyphs(options) || !options.csv.empty() || html ||
                !options.baseline.empty();
  run->text = MakesText(options) || !options.text_csv.empty() || html ||
              !options.text_baseline.empty();
  if (int code = ReadInputs(run)) return code;
  if (int code = OpenFonts(run)) return code;
  if (int code = CheckOutputsAgainstFonts(*run)) return code;

  // Every stage of every product in turn; the first that fails ends the
  // run, and nothing is put in place.
  std::vector<std::unique_ptr<Product>> products = MakeProducts(options, quiet);
  std::string error;
  auto each = [&](auto stage) {
    for (std::unique_ptr<Product>& product : products)
      if (!stage(product.get())) {
        PrintError(error);
        return false;
      }
    return true;
  };
  if (!each([&](Product* p) { return p->Open(&error); }))
    return kExitCannotWrite;
  if (int code = StartWorkers(run)) return code;
  timings->start = Since(start);

  // Labels are measured and drawn on the workers, once this thread has
  // started the toolkit that lays them out: started while the workers
  // render pass 1's glyphs, which need none of it, else before the text
  // pass. (Not while they open their faces: the toolkit may set the
  // environment, which FreeType reads as it starts.)
  if (run->glyphs) {
    RunGlyphPass(options, run->sources.Names(), run->characters, run->mode,
                 run->pool.get(), timings, &run->glyph_pass, StartText);
    timings->width = run->glyph_pass.layout.width;
    timings->height = run->glyph_pass.layout.height;
  }
  StartText();  // nothing when started
  if (run->text)
    RunTextPass(options, run->sources.Names(), run->mode, run->pool.get(),
                timings, &run->text_pass);
  if (!each([&](Product* p) { return p->Check(*run, &error); }))
    return run->refused != 0 ? run->refused : kExitCannotWrite;
  if (!each([&](Product* p) { return p->Draw(*run, &error); }))
    return kExitCannotWrite;
  run->pool.reset();

  CompareWithBaselines(run);
  if (!each([&](Product* p) { return p->Write(*run, &error); }) ||
      !each([&](Product* p) { return p->Commit(&error); }))
    return kExitCannotWrite;
  std::fflush(stdout);
  return Gates(*run);
}

}  // namespace

int MakeSheet(const Options& options, Timings* timings, bool quiet) {
  Timings unused;
  RunResults run(options, timings != nullptr ? timings : &unused);
  auto start = Clock::now();
  int code = Make(&run, quiet);
  run.pool.reset();
  CloseFontSet();
  run.timings->total = Since(start);
  return code;
}

}  // namespace sheet
