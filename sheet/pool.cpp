// Worker threads with faces of their own. A batch is a count and a task:
// the workers wake, take indices until the count is reached, and the last
// one to finish wakes the caller.
#include "sheet/pool.h"

#include <utility>

#include "sheet/text/shaper.h"

namespace sheet {

WorkerPool::WorkerPool(int jobs, const Sources& sources, int interpreter) {
  for (int i = 0; i < jobs; i++)
    threads_.emplace_back(
        [this, sources, interpreter] { Work(sources, interpreter); });
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return started_ == jobs; });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Run(size_t count, const Task& task,
                     const std::function<void()>& meanwhile) {
  std::unique_lock<std::mutex> lock(mutex_);
  task_ = &task;
  count_ = count;
  next_ = 0;
  busy_ = static_cast<int>(threads_.size());
  generation_++;
  wake_.notify_all();
  if (meanwhile) {
    lock.unlock();
    meanwhile();
    lock.lock();
  }
  finished_.wait(lock, [&] { return busy_ == 0; });
  task_ = nullptr;
}

void WorkerPool::Defer(std::function<void()> job) {
  std::lock_guard<std::mutex> lock(mutex_);
  deferred_.push_back(std::move(job));
}

void WorkerPool::RunDeferred(std::unique_lock<std::mutex>* lock) {
  while (!deferred_.empty()) {
    std::function<void()> job = std::move(deferred_.back());
    deferred_.pop_back();
    lock->unlock();
    job();
    lock->lock();
  }
}

void WorkerPool::Work(const Sources& sources, int interpreter) {
  ThreadFaces faces;
  bool opened = OpenThreadFaces(sources, &faces, interpreter);
  if (opened) faces.shapers = new ThreadShapers(sources.Count());
  std::unique_lock<std::mutex> lock(mutex_);
  if (!opened) ready_ = false;
  started_++;
  finished_.notify_all();
  unsigned seen = generation_;
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) {
      RunDeferred(&lock);
      break;
    }
    seen = generation_;
    const Task* task = task_;
    size_t count = count_;
    lock.unlock();
    // A worker without faces takes no task, and the others do them all.
    for (size_t i; opened && (i = next_.fetch_add(1)) < count;)
      (*task)(faces, i);
    lock.lock();
    // After the tasks, so that the batch's own work goes first and the
    // jobs fill its tail.
    RunDeferred(&lock);
    if (--busy_ == 0) finished_.notify_all();
  }
  lock.unlock();
  // The HarfBuzz fonts hold references to the faces.
  if (faces.shapers != nullptr) DestroyShapers(faces.shapers);
  CloseThreadFaces(&faces);
}

}  // namespace sheet
