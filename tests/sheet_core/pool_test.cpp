// The sheet's workers: a batch's tasks each run once, and what the caller
// gives to do meanwhile runs on its own thread while the workers work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "sheet/pool.h"
#include "support/demo_sources.h"

namespace {

// `meanwhile` waits for a task to say it has started, and no task ends
// before it has: run before the batch was handed out, it would never see
// one start; run after the batch, it would find them all ended. Each wait
// gives up after a long while rather than hang the test.
TEST(SheetPool, MeanwhileRunsHereWhileTheWorkersWork) {
  sheet::WorkerPool pool(3, support::DemoSources());
  ASSERT_TRUE(pool.Ready());
  constexpr size_t kTasks = 40;
  std::vector<std::atomic<int>> ran(kTasks);
  std::mutex mutex;
  std::condition_variable started;
  bool task_started = false, seen_during = false;
  std::thread::id meanwhile_thread;
  std::atomic<bool> released{false};
  std::atomic<size_t> finished{0};
  size_t finished_when_seen = kTasks;
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pool.Run(
      kTasks,
      [&](const sheet::ThreadFaces&, size_t i) {
        ran[i]++;
        {
          std::lock_guard<std::mutex> lock(mutex);
          task_started = true;
        }
        started.notify_all();
        // Every task holds on until the caller has seen one start, so that
        // the batch cannot be over before `meanwhile` looks (and gives up
        // as the caller does).
        while (!released && std::chrono::steady_clock::now() < until)
          std::this_thread::yield();
        finished++;
      },
      [&] {
        meanwhile_thread = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(mutex);
        seen_during =
            started.wait_until(lock, until, [&] { return task_started; });
        finished_when_seen = finished;
        released = true;
      });
  EXPECT_TRUE(seen_during);
  EXPECT_EQ(finished_when_seen, 0u);
  EXPECT_EQ(meanwhile_thread, std::this_thread::get_id());
  for (size_t i = 0; i < kTasks; i++) EXPECT_EQ(ran[i], 1) << "task " << i;
  // Without it, a batch is as before.
  std::atomic<int> count{0};
  pool.Run(kTasks, [&](const sheet::ThreadFaces&, size_t) { count++; });
  EXPECT_EQ(count, static_cast<int>(kTasks));
}

}  // namespace
