// The sheet's workers: threads that each open their own FreeType library
// and faces once, then take tasks by index from a shared counter until a
// batch is done.
#ifndef GLYPHMERE_SHEET_POOL_H
#define GLYPHMERE_SHEET_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sheet/fonts/fonts.h"

namespace sheet {

struct ThreadShapers;  // sheet/text/shaper.h

// What a worker holds for its tasks: its own FreeType library and faces,
// and the HarfBuzz fonts over them, made as the text first needs them.
struct ThreadFaces : ThreadFonts {
  ThreadShapers* shapers = nullptr;
};

using Task = std::function<void(const ThreadFaces& faces, size_t index)>;

class WorkerPool {
 public:
  // `interpreter` as for OpenThreadFaces.
  WorkerPool(int jobs, const Sources& sources, int interpreter = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False when a worker could not start FreeType or open the faces.
  bool Ready() const { return ready_; }
  // Runs task(faces, i) for i in [0, count) on the workers and returns when
  // all have finished.
  void Run(size_t count, const Task& task);

 private:
  void Work(const Sources& sources, int interpreter);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  const Task* task_ = nullptr;
  size_t count_ = 0;
  std::atomic<size_t> next_{0};
  unsigned generation_ = 0;
  int busy_ = 0;
  int started_ = 0;
  bool ready_ = true;
  bool stop_ = false;
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_POOL_H
