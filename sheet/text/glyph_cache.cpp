// The cache's shards: a glyph looked for under its shard's lock, rendered
// outside it.
#include "sheet/text/glyph_cache.h"

namespace sheet {

std::shared_ptr<const Glyph> GlyphCache::Get(int source, int bold, int size,
                                             unsigned glyph, FT_Face face,
                                             const RenderingMode& mode) {
  uint64_t key = Key(source, bold, size, glyph);
  Shard& shard = shards_[glyph % kShards];
  {
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto found = shard.glyphs.find(key);
    if (found != shard.glyphs.end()) return found->second;
  }
  if (bytes_.load() >= budget_) return nullptr;
  auto rendered =
      std::make_shared<const Glyph>(RenderGlyphIndex(face, size, glyph, mode));
  std::lock_guard<std::mutex> lock(shard.mutex);
  // Another worker may have rendered it meanwhile: the first one is kept,
  // the same pixels either way.
  auto inserted = shard.glyphs.emplace(key, rendered);
  if (inserted.second) bytes_ += 2 * rendered->coverage.size() + 256;
  return inserted.first->second;
}

}  // namespace sheet
