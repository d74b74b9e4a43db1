// The sheet's workers: threads that each open their own FreeType library
// and faces once, then take tasks by index from a shared counter until a
// batch is done.
#ifndef GLYPHMERE_SHEET_POOL_H
#define GLYPHMERE_SHEET_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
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
  // `interpreter` as for OpenThreadFaces. The pool is made once every
  // worker has opened its faces.
  WorkerPool(int jobs, const Sources& sources, int interpreter = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False when a worker could not start FreeType or open the faces.
  bool Ready() const { return ready_; }
  // Runs task(faces, i) for i in [0, count) on the workers and returns when
  // all have finished. `meanwhile`, when given, runs on this thread while
  // they work: what must be done here, such as drawing through the
  // toolkit, need not leave the workers idle.
  void Run(size_t count, const Task& task,
           const std::function<void()>& meanwhile = {});

  // Runs `job` on a worker after the tasks of the next batch (or as the
  // pool stops): work this thread need not wait for, such as giving back a
  // large surface's memory, whose pages the kernel unmaps one by one.
  void Defer(std::function<void()> job);
  // Runs the jobs deferred so far on the workers and returns once they are
  // done: before taking memory that what they give back would make room
  // for.
  void RunDeferred() {
    Run(0, [](const ThreadFaces&, size_t) {});
  }
  // `object` deleted by a worker, as Defer.
  template <typename T>
  void Delete(std::unique_ptr<T> object) {
    if (object == nullptr) return;
    T* raw = object.release();
    Defer([raw] { delete raw; });
  }

 private:
  // Runs the deferred jobs, the lock held on entry and on return.
  void RunDeferred(std::unique_lock<std::mutex>* lock);

  void Work(const Sources& sources, int interpreter);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::function<void()>> deferred_;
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
