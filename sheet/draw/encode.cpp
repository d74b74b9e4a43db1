// Encoding scanlines on the workers. A worker that finishes a piece marks
// it done and, unless another worker is writing already, writes every piece
// that is done from the next one on, in order; the mark and the turn to
// write are taken under one lock, the writing itself outside it.
#include "sheet/draw/encode.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace sheet {

int PieceRows(int width) {
  constexpr int kPieceBytes = 1 << 20;
  int line = 1 + 3 * width;
  return std::clamp(kPieceBytes / line, 1, 64);
}

bool EncodeScanlines(const std::vector<const uint32_t*>& rows, int width,
                     const PngSettings& settings, PngWriter* png,
                     WorkerPool* pool,
                     const std::function<void(size_t, size_t)>& encoded,
                     size_t also, const Task& other) {
  if (!settings.pieces) {
    for (const uint32_t* row : rows)
      if (!png->WriteRow(row)) return false;
    if (encoded) encoded(0, rows.size());
    if (also != 0) pool->Run(also, other);
    return true;
  }
  const size_t piece_rows = PieceRows(width);
  const size_t count = (rows.size() + piece_rows - 1) / piece_rows;
  std::vector<PngPiece> pieces(count);
  std::vector<uint8_t> done(count, 0);
  std::mutex order;
  size_t next = 0;  // the next piece to write
  bool writing = false, written = true;
  pool->Run(count + also, [&](const ThreadFaces& faces, size_t i) {
    if (i >= count) return other(faces, i - count);
    size_t first = i * piece_rows;
    size_t n = std::min(piece_rows, rows.size() - first);
    pieces[i] =
        CompressScanlines(&rows[first], static_cast<int>(n), width, settings,
                          first > 0 ? rows[first - 1] : nullptr);
    std::unique_lock<std::mutex> lock(order);
    done[i] = 1;
    if (encoded) {
      // A piece's last scanline is also the one above the next piece's
      // first (the Up filter's), so it is let go when both are done, by
      // whichever finishes second; the piece's other scanlines at once.
      bool last = i + 1 == count || done[i + 1];
      bool before = i > 0 && done[i - 1];
      lock.unlock();
      if (before) encoded(first - 1, 1);
      if (n > 1 || last) encoded(first, last ? n : n - 1);
      lock.lock();
    }
    // One worker at a time writes, in order, whatever is ready; the others
    // go on compressing meanwhile.
    if (writing) return;
    writing = true;
    while (next < count && done[next]) {
      PngPiece piece = std::move(pieces[next++]);
      lock.unlock();
      written = written && png->WritePiece(piece);
      lock.lock();
    }
    writing = false;
  });
  return written;
}

}  // namespace sheet
