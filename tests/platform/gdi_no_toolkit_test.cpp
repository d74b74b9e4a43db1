// DrawTextW in a process that has started no toolkit and has no display, as
// a batch program on a build server: the first text starts the toolkit on
// its offscreen platform, quietly, and is drawn; text from another thread
// before that cannot start it and draws nothing. This program never starts
// the toolkit otherwise, so the case holds whatever order the tests run in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <string>
#include <thread>

#include "layer_testing.h"
#include "platform/canvas.h"

namespace glyphmere_test {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

TEST(DrawTextWithoutToolkit, StartsItHeadlessWithoutADisplay) {
  // No display of any kind, no platform chosen, no desktop session.
  for (const char* name :
       {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
    unsetenv(name);
  Canvas canvas(60, 24, kWhite);
  HGDIOBJ previous =
      SelectObject(canvas.dc(), GetStockObject(DEFAULT_GUI_FONT));
  RECT rect = {0, 0, 60, 24};
  // Only the main thread may start the toolkit: a worker's text before it
  // runs is neither drawn nor laid out.
  int worker_height = -1;
  std::thread worker([&] {
    RECT worker_rect = rect;
    worker_height = DrawTextW(canvas.dc(), u"Hello", -1, &worker_rect,
                              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  });
  worker.join();
  EXPECT_EQ(worker_height, 0);
  for (int y = 0; y < canvas.height(); y++)
    for (int x = 0; x < canvas.width(); x++)
      ASSERT_EQ(canvas.at(x, y), kWhite)
          << "a worker drew at " << x << ", " << y;
  // Standard error belongs to the program: the toolkit's notes about the
  // desktop it lacks stay out of it.
  ::testing::internal::CaptureStderr();
  int height = DrawTextW(canvas.dc(), u"Hello", -1, &rect,
                         DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_GT(height, 0);
  const char* platform = getenv("QT_QPA_PLATFORM");
  EXPECT_EQ(std::string(platform != nullptr ? platform : ""), "offscreen");
  int dark = 0;
  for (int y = 0; y < canvas.height(); y++)
    for (int x = 0; x < canvas.width(); x++)
      if ((canvas.at(x, y) & 0xFF) < 0x80) dark++;
  EXPECT_GT(dark, 10) << "the text is missing";
  EXPECT_TRUE(canvas.GuardIntact());
  SelectObject(canvas.dc(), previous);
}

}  // namespace
}  // namespace glyphmere_test
