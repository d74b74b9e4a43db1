// A line at one size and weight a task: shaped in every source, then its
// characters measured against the reference's.
#include "sheet/text/pass.h"

#include <utility>

#include "sheet/text/shape.h"

namespace sheet {

void RunTextPass(const Options& options, const std::vector<std::string>& names,
                 const RenderingMode& mode, WorkerPool* pool, Timings* timings,
                 TextPass* pass) {
  Stopwatch watch(&timings->text);
  const int source_count = static_cast<int>(names.size());
  const std::vector<std::u32string>& lines = pass->lines;
  TextResults& text = pass->results;
  GlyphCache& cache = pass->cache;
  TextGrid g = {static_cast<int>(options.sizes.size()),
                static_cast<int>(options.weights.size()),
                static_cast<int>(lines.size()), source_count};
  text.Resize(g);
  text.names = names;
  size_t tasks = g.Tasks();
  pool->Run(tasks, [&](const ThreadFaces& faces, size_t task) {
    // The last size first, as in the glyphs' pass.
    LineKey k = g.Key((tasks - 1 - task) * g.sources);
    int weight = options.weights[k.band];
    std::vector<ShapedLine> shaped(source_count);
    for (int s = 0; s < source_count; s++)
      shaped[s] = ShapeLine(faces, s, weight, options.sizes[k.group],
                            lines[k.line], mode, &cache);
    MeasureLines(shaped.data(), source_count, options.reference);
    for (int s = 0; s < source_count; s++)
      text.At(k.group, k.band, k.line, s) = std::move(shaped[s]);
  });
}

}  // namespace sheet
