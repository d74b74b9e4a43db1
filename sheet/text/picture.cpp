// The text picture's streaming: each row drawn in a strip of its own on
// the workers, a window of rows at a time, and the picture's scanlines cut
// from the strips and encoded on the workers (sheet/draw/encode.h).
#include "sheet/text/picture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "sheet/draw/compose.h"
#include "sheet/draw/encode.h"
#include "sheet/draw/limits.h"
#include "sheet/product.h"

namespace sheet {

namespace {

// What drawing one row's panes of a group holds at once, for a group of
// `box`: the line's and the overlay's canvases, 4 bytes a pixel each, with
// the levels and ink maps beside them.
size_t PaneBytes(const LineBox& box) {
  return 16 * static_cast<size_t>(box.Width()) * box.Height();
}

// The panes drawn at once share this: a line at 256 px is a few thousand
// pixels long unzoomed, and its canvases some 50 MB, so that every worker
// at once on the largest sizes would hold the better part of a gigabyte.
// A worker whose panes do not fit waits for others to finish; one alone
// always goes ahead.
constexpr size_t kPanesBytes = 64u << 20;

class MemoryBudget {
 public:
  explicit MemoryBudget(size_t bytes) : bytes_(bytes) {}
  void Take(size_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return used_ == 0 || used_ + bytes <= bytes_; });
    used_ += bytes;
  }
  void Give(size_t bytes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      used_ -= bytes;
    }
    freed_.notify_all();
  }

 private:
  const size_t bytes_;
  size_t used_ = 0;
  std::mutex mutex_;
  std::condition_variable freed_;
};

// The tasks of each row's step still to finish, for the next step's tasks
// to wait on.
class RowSteps {
 public:
  explicit RowSteps(size_t rows) : left_(rows, 0) {}
  void Add(size_t row, int tasks = 1) { left_[row] += tasks; }
  void Done(size_t row) {
    bool last;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last = --left_[row] == 0;
    }
    if (last) done_.notify_all();
  }
  void Wait(size_t row) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return left_[row] == 0; });
  }

 private:
  std::vector<int> left_;
  std::mutex mutex_;
  std::condition_variable done_;
};

// Where a row's scanlines begin: at the captions above it, if any.
int StartOf(const TextRowLayout& row) {
  return row.top - (row.captions ? kTextBandHeaderHeight : 0);
}

}  // namespace

bool DrawTextSheet(const TextSheetLayout& layout, const TextResults& results,
                   GlyphCache* cache, const RenderingMode& rendering,
                   const FontNames& names, const std::u16string& mode,
                   const PngSettings& settings, PngWriter* png,
                   WorkerPool* pool, Timings* timings, std::string* error) {
  Timings unused;
  if (timings == nullptr) timings = &unused;
  const uint64_t call = NewDrawingCall();
  // The workers draw text while this thread draws the headers: the toolkit
  // is started here first, not by the headers as the workers draw.
  StartText();
  MemoryBudget panes(kPanesBytes);
  auto make = [&](int width, int height, bool filled = true) {
    auto strip = std::make_unique<Strip>(width, height, filled);
    if (!strip->Valid()) {
      *error = "cannot make a drawing surface of " + SizeText(width, height);
      return std::unique_ptr<Strip>();
    }
    return strip;
  };
  auto write = [&](const Strip& strip, int height) {
    Stopwatch watch(&timings->png);
    std::vector<const uint32_t*> rows;
    for (int y = 0; y < height; y++) rows.push_back(strip.Row(y));
    return EncodeScanlines(rows, strip.width(), settings, png, pool);
  };
  // The picture's header, each band's header and the captions repeated
  // among its rows are drawn through the toolkit on this thread, while the
  // workers draw the band's first window, and written before it.
  const int header_height = HeaderHeight(static_cast<int>(layout.names.size()));
  auto header = make(layout.width, header_height);
  if (header == nullptr) return false;
  const int lines = results.grid.lines;
  for (const TextBandLayout& band : layout.bands) {
    // The band before's strips given back first, not held with these.
    pool->RunDeferred();
    auto band_header = make(layout.width, kTextBandHeaderHeight);
    if (band_header == nullptr) return false;
    // The captions repeated among the rows, one strip for every column.
    std::unique_ptr<Strip> captions;
    for (const TextRowLayout& row : band.rows)
      if (row.captions) {
        captions = make(band.column_width, kTextBandHeaderHeight);
        if (captions == nullptr) return false;
        break;
      }
    // Timed with the window they are drawn beside.
    auto draw_headers = [&] {
      if (header != nullptr)
        DrawTextHeader(header.get(), layout.names, names, layout.reference,
                       mode, layout.boxes);
      DrawTextBandHeader(band_header.get(), band,
                         layout.names[layout.reference], lines);
      if (captions != nullptr)
        DrawTextCaptions(captions.get(), band, layout.names[layout.reference],
                         0);
    };
    auto write_headers = [&] {
      if (header != nullptr) {
        if (!write(*header, header_height)) return false;
        pool->Delete(std::move(header));
      }
      if (!write(*band_header, kTextBandHeaderHeight)) return false;
      pool->Delete(std::move(band_header));
      return true;
    };
    // Each row is drawn in a strip of its own, as wide as its column, and
    // the picture's scanlines are cut from the strips a window of them at
    // a time: the window draws every row that starts above its bottom and
    // is not drawn yet, puts its scanlines together column by column from
    // the rows they cross, and lets go of the rows that end in it. A row
    // across two windows is drawn once and kept for the next. With one
    // column the scanlines are the strips' own. The captions above a row
    // are the captions strip's scanlines.
    const int columns = band.columns;
    const int rows = static_cast<int>(band.rows.size());
    const int per_column =
        static_cast<int>(layout.names.size()) * band.lines_per_column;
    const int top = band.y + kTextBandHeaderHeight;
    // The rows of the columns drawn here.
    const int first_row = std::min(rows, band.first_column * per_column);
    const int end_row =
        std::min(rows, (band.first_column + columns) * per_column);
    int tallest = band.row_height, bottom = top;
    for (int r = first_row; r < end_row; r++) {
      const TextRowLayout& row = band.rows[r];
      tallest = std::max(tallest, row.height);
      bottom = std::max(bottom, row.top + row.height);
    }
    // A window as tall as the rows that fit in about 64 MB of strips (half
    // of it with columns, whose scanlines take as much again), up to 96
    // rows, so that the workers get batches large enough to share out.
    double budget = (columns > 1 ? 32.0 : 64.0) * 1024 * 1024;
    double bytes = 4.0 * layout.width * tallest;
    int window = band.row_height * static_cast<int>(std::max(
                                       1.0, std::min(96.0, budget / bytes)));
    struct Drawn {
      int row;
      std::unique_ptr<Strip> strip;
    };
    std::vector<std::deque<Drawn>> live(columns);
    std::vector<int> next(columns), end(columns);
    for (int c = 0; c < columns; c++) {
      next[c] = std::min(rows, (band.first_column + c) * per_column);
      end[c] = std::min(rows, (band.first_column + c + 1) * per_column);
    }
    std::vector<std::unique_ptr<Strip>> spare;
    const std::vector<uint32_t> blank(layout.width, kBackground);
    std::vector<uint32_t> joined;
    if (columns > 1)
      joined.assign(static_cast<size_t>(layout.width) * window, kBackground);
    const size_t groups = band.groups.size();
    for (int y0 = top; y0 < bottom; y0 += window) {
      const int y1 = std::min(bottom, y0 + window);
      std::vector<std::pair<int, Strip*>> fresh;  // row, its strip
      for (int c = 0; c < columns; c++)
        for (; next[c] < end[c] && StartOf(band.rows[next[c]]) < y1;
             next[c]++) {
          std::unique_ptr<Strip> strip;
          if (!spare.empty()) {
            strip = std::move(spare.back());
            spare.pop_back();
          } else {
            // Not cleared here: the workers fill each row's scanlines
            // before drawing on them, which also spreads the first touch
            // of the new memory over them.
            strip = make(band.column_width, tallest, false);
            if (strip == nullptr) return false;
          }
          fresh.push_back({next[c], strip.get()});
          live[c].push_back({next[c], std::move(strip)});
        }
      std::vector<const uint32_t*> scanlines;
      {
        Stopwatch watch(&timings->compose);
        // One batch for the window's rows: each row's scanlines filled,
        // then its groups' panes drawn, then its labels, a row's later
        // steps waiting for its earlier ones (every task of an earlier step
        // is taken before any of a later one, so the wait is on tasks
        // already running).
        //
        // Filled directly, not through the layer, whose drawing calls
        // share one lock; only the scanlines the row has, about 256 Ki
        // pixels of them a task, so that a window of a few tall or wide
        // rows (a new strip's pages faulted in as they are filled) is
        // still shared out. The last row first, as its groups are drawn.
        const int fill_rows = std::max(1, (1 << 18) / band.column_width);
        std::vector<std::pair<size_t, int>> fills;  // the row, the first y
        RowSteps filled(fresh.size()), drawn(fresh.size());
        for (size_t i = fresh.size(); i-- > 0;)
          for (int y = 0; y < band.rows[fresh[i].first].height;
               y += fill_rows) {
            fills.emplace_back(i, y);
            filled.Add(i);
          }
        // The last row's largest size first, so that the batch ends on
        // small tasks when the sizes are given smallest first.
        const size_t draws = fresh.size() * groups;
        for (size_t i = 0; i < fresh.size(); i++)
          drawn.Add(i, static_cast<int>(groups));
        std::atomic<bool> ok{true};
        const bool first_window = y0 == top;
        pool->Run(
            fills.size() + draws + fresh.size(),
            [&](const ThreadFaces& faces, size_t task) {
              if (task < fills.size()) {
                const auto& [i, y] = fills[task];
                fresh[i].second->Fill(
                    0, y, band.column_width,
                    std::min(y + fill_rows, band.rows[fresh[i].first].height),
                    kBackground);
                filled.Done(i);
                return;
              }
              task -= fills.size();
              if (task >= draws) {
                // Then each row's labels, a row a task: each row has
                // its own strip.
                const size_t i = task - draws;
                drawn.Wait(i);
                DrawRowLabels(fresh[i].second, layout, band, fresh[i].first);
                return;
              }
              size_t i = draws - 1 - task;
              const size_t r = i / groups;
              const std::pair<int, Strip*>& row = fresh[r];
              const int g = static_cast<int>(i % groups);
              const size_t bytes = PaneBytes(band.groups[g].box);
              filled.Wait(r);
              panes.Take(bytes);
              if (!DrawRowGroup(layout, band, g, row.first, results, faces,
                                cache, rendering, call, row.second))
                ok = false;
              panes.Give(bytes);
              drawn.Done(r);
            },
            first_window ? std::function<void()>(draw_headers) : nullptr);
        if (!ok) {
          *error = "cannot make a drawing surface for a glyph";
          return false;
        }
        // Column c's scanline y: of the row that holds it or of the
        // captions above that row, or null for the background. Rows are
        // visited in order, `found` from one scanline to the next.
        auto scanline =
            [&](int c, int y,
                std::deque<Drawn>::iterator* found) -> const uint32_t* {
          while (*found != live[c].end()) {
            const TextRowLayout& row = band.rows[(*found)->row];
            if (row.top + row.height > y) break;
            ++*found;
          }
          if (*found == live[c].end()) return nullptr;
          const TextRowLayout& row = band.rows[(*found)->row];
          if (y >= row.top) return (*found)->strip->Row(y - row.top);
          if (row.captions && y >= row.top - kTextBandHeaderHeight)
            return captions->Row(y - (row.top - kTextBandHeaderHeight));
          return nullptr;
        };
        if (columns == 1) {
          auto found = live[0].begin();
          for (int y = y0; y < y1; y++) {
            const uint32_t* from = scanline(0, y, &found);
            scanlines.push_back(from != nullptr ? from : blank.data());
          }
        } else {
          // Each column into its own x range of the joined scanlines; the
          // background under a column that has ended, and right of the
          // last column (which the fill at the start left there).
          pool->Run(columns, [&](const ThreadFaces&, size_t c) {
            const int x = static_cast<int>(c) * band.column_width;
            const size_t bytes_wide = sizeof(uint32_t) * band.column_width;
            auto found = live[c].begin();
            for (int y = y0; y < y1; y++) {
              uint32_t* to =
                  &joined[static_cast<size_t>(y - y0) * layout.width + x];
              const uint32_t* from = scanline(static_cast<int>(c), y, &found);
              if (from == nullptr)
                std::fill(to, to + band.column_width, kBackground);
              else
                std::memcpy(to, from, bytes_wide);
            }
          });
          for (int y = y0; y < y1; y++)
            scanlines.push_back(
                &joined[static_cast<size_t>(y - y0) * layout.width]);
        }
      }
      if (y0 == top && !write_headers()) return false;
      {
        Stopwatch watch(&timings->png);
        if (!EncodeScanlines(scanlines, layout.width, settings, png, pool))
          return false;
      }
      for (std::deque<Drawn>& column : live)
        while (!column.empty() &&
               band.rows[column.front().row].top +
                       band.rows[column.front().row].height <=
                   y1) {
          spare.push_back(std::move(column.front().strip));
          column.pop_front();
        }
    }
    // A band of no rows (no window) has its headers all the same.
    if (band_header != nullptr) {
      draw_headers();
      if (!write_headers()) return false;
    }
    // The band's strips are given back on the workers, in the next band's
    // batches: unmapping them here would hold up the next window.
    for (std::deque<Drawn>& column : live)
      for (Drawn& drawn : column) pool->Delete(std::move(drawn.strip));
    for (std::unique_ptr<Strip>& strip : spare) pool->Delete(std::move(strip));
    pool->Delete(std::move(captions));
  }
  // The margin under the last band.
  auto margin = make(layout.width, kMargin);
  return margin != nullptr && write(*margin, kMargin);
}

namespace {

class TextPicture : public PagedProduct {
 public:
  using PagedProduct::PagedProduct;

  // The text's pass goes before any picture is drawn, so that a text
  // picture that cannot be made stops the run before work is spent on the
  // others.
  bool Check(RunResults& run, std::string* error) override {
    std::string too_large;
    if (!TextPicturePages(run.text_pass.results, run.options, &pages_,
                          &too_large, run.pool.get())) {
      *error = "cannot make the picture " + path() + ": " + too_large;
      return false;
    }
    std::vector<PageEntry> entries;
    for (size_t p = 0; p < pages_.size(); p++)
      entries.push_back(
          {PageName(path(), static_cast<int>(p)), pages_[p].width,
           pages_[p].height,
           TextPageHolds(pages_[p], run.text_pass.results.grid.lines)});
    return OpenPages(run, "--text-out", "text sheet", entries, error);
  }

  bool Draw(RunResults& run, std::string* error) override {
    const Options& options = run.options;
    FontNames names = ReadFontNames(run.source_count);
    for (size_t p = 0; p < pages_.size(); p++) {
      const TextSheetLayout& page = pages_[p];
      std::string reason;
      PngWriter png;
      bool drawn =
          png.Start(PageStream(p), page.width, page.height, options.png) &&
          DrawTextSheet(page, run.text_pass.results, &run.text_pass.cache,
                        run.mode, names, Widen(ModeName(options)), options.png,
                        &png, run.pool.get(), run.timings, &reason);
      Stopwatch watch(&run.timings->png);
      drawn = png.Finish() && drawn;
      if (!drawn && reason.empty()) reason = png.error();
      if (!ClosePage(p, drawn, reason, error)) return false;
    }
    return true;
  }

 private:
  std::vector<TextSheetLayout> pages_;
};

}  // namespace

std::unique_ptr<Product> MakeTextPicture(const std::string& path) {
  return std::make_unique<TextPicture>(path);
}

}  // namespace sheet
