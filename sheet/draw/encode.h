// A picture's scanlines encoded on the workers: compressed in pieces and
// written in order by whichever worker finishes the piece that is next, so
// that neither the compression nor the writing waits for a whole batch.
#ifndef GLYPHMERE_SHEET_ENCODE_H
#define GLYPHMERE_SHEET_ENCODE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "sheet/draw/png_writer.h"
#include "sheet/pool.h"

namespace sheet {

// Scanlines in one piece: up to 64, and no more than about 1 MB of them,
// so that a wide picture's block of rows still makes enough pieces to keep
// every worker busy.
int PieceRows(int width);

// Writes `rows` (each `width` pixels) to `png`: through libpng one by one
// on this thread, or in pieces on the workers when settings.pieces.
// `encoded(first, count)`, when given, runs on a worker once rows [first,
// first + count) are no longer needed, once for each row (a piece's last
// row is needed until the next piece, filtered against it, is done too;
// without pieces, once on this thread after all of them).
// `also` tasks of `other` run in the same batch, after the pieces: work
// that needs none of the rows fills the batch's tail. False when a write
// failed (the writer holds why).
bool EncodeScanlines(const std::vector<const uint32_t*>& rows, int width,
                     const PngSettings& settings, PngWriter* png,
                     WorkerPool* pool,
                     const std::function<void(size_t, size_t)>& encoded = {},
                     size_t also = 0, const Task& other = {});

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_ENCODE_H
