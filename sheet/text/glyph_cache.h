// The text's rendered glyphs, kept by source, weight, size and glyph index
// for every worker and every picture of the run.
#ifndef GLYPHMERE_SHEET_TEXT_GLYPH_CACHE_H
#define GLYPHMERE_SHEET_TEXT_GLYPH_CACHE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "sheet/glyphs/render.h"

namespace sheet {

// Rendered glyphs of a run, kept by source, weight, size and glyph index,
// so that a glyph used many times is rendered once and drawn from here.
// Safe to use from any thread. Keeps up to `budget` bytes (kKeptBytes
// unless told); past that, Find returns nothing for glyphs not kept and
// they are rendered again.
class GlyphCache {
 public:
  static constexpr size_t kKeptBytes = 256u << 20;
  explicit GlyphCache(size_t budget = kKeptBytes) : budget_(budget) {}
  // The glyph, rendered with `mode` from `face` at `size` when not kept.
  // Null when it could not be kept (the caller renders it itself).
  std::shared_ptr<const Glyph> Get(int source, int bold, int size,
                                   unsigned glyph, FT_Face face,
                                   const RenderingMode& mode);

 private:
  static uint64_t Key(int source, int bold, int size, unsigned glyph) {
    return (static_cast<uint64_t>(source * 2 + bold) << 40) |
           (static_cast<uint64_t>(size) << 32) | glyph;
  }
  // Glyphs kept in shards by glyph index, each under a lock of its own,
  // so that the workers of a line seldom wait on each other.
  static constexpr size_t kShards = 16;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::shared_ptr<const Glyph>> glyphs;
  };
  Shard shards_[kShards];
  const size_t budget_;
  std::atomic<size_t> bytes_{0};
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_TEXT_GLYPH_CACHE_H
