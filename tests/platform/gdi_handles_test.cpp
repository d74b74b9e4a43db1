// Graphics handles over a long run and across threads: every handle is new
// and none is a multiple of 4 (the window handles' space), a deleted handle
// stays refused, and objects created, selected, drawn on and deleted from
// several threads at once keep the registry whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "layer_testing.h"
#include "platform/canvas.h"

namespace glyphmere_test {
namespace {

using glyphmere::testing::LiveGdiObjects;

class GdiHandles : public GdiTest {};

uintptr_t ValueOf(const void* handle) {
  return reinterpret_cast<uintptr_t>(handle);
}

TEST_F(GdiHandles, StockHandlesAreOutsideTheWindowSpace) {
  for (int index : {WHITE_BRUSH, NULL_BRUSH, BLACK_PEN, SYSTEM_FONT})
    EXPECT_NE(ValueOf(GetStockObject(index)) % 4, 0u) << "stock " << index;
  // A new DC's bitmap is the stock default one, which selecting another
  // gives back.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP image = CreateGrayDib(1, 1);
  HGDIOBJ default_bitmap = SelectObject(dc, image);
  ASSERT_NE(default_bitmap, nullptr);
  EXPECT_NE(ValueOf(default_bitmap) % 4, 0u) << "the default bitmap";
  SelectObject(dc, default_bitmap);
  DeleteDC(dc);
  DeleteObject(image);
}

// A million objects of the three kinds the program creates on every paint,
// each deleted at once: every handle is one never seen before, and every
// hundred-thousandth is checked again at the end.
TEST_F(GdiHandles, AMillionObjectsGetNewHandlesOutsideTheWindowSpace) {
  constexpr int kObjects = 1000000;
  std::unordered_set<uintptr_t> seen;
  seen.reserve(kObjects);
  std::vector<HGDIOBJ> stale_objects;
  std::vector<HDC> stale_dcs;
  int repeated = 0, multiples_of_four = 0, failed = 0;
  for (int i = 0; i < kObjects; i++) {
    void* handle = nullptr;
    bool deleted = false;
    switch (i % 3) {
      case 0: {
        HPEN pen = CreatePen(PS_SOLID, 1, 0);
        handle = pen;
        deleted = DeleteObject(pen);
        if (i % 100000 == 0) stale_objects.push_back(pen);
        break;
      }
      case 1: {
        HDC dc = CreateCompatibleDC(nullptr);
        handle = dc;
        deleted = DeleteDC(dc);
        if (i % 100000 == 1) stale_dcs.push_back(dc);
        break;
      }
      default: {
        HBITMAP image = CreateGrayDib(1, 1);
        handle = image;
        deleted = DeleteObject(image);
        if (i % 100000 == 2) stale_objects.push_back(image);
        break;
      }
    }
    failed += handle == nullptr || !deleted;
    repeated += !seen.insert(ValueOf(handle)).second;
    multiples_of_four += ValueOf(handle) % 4 == 0;
  }
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(repeated, 0);
  EXPECT_EQ(multiples_of_four, 0);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kObjects));

  ASSERT_FALSE(stale_objects.empty());
  ASSERT_FALSE(stale_dcs.empty());
  HDC live = CreateCompatibleDC(nullptr);
  for (HGDIOBJ stale : stale_objects) {
    EXPECT_FALSE(DeleteObject(stale));
    EXPECT_EQ(SelectObject(live, stale), nullptr);
    BITMAP info;
    EXPECT_EQ(GetObjectW(stale, sizeof(info), &info), 0);
  }
  for (HDC stale : stale_dcs) {
    EXPECT_FALSE(DeleteDC(stale));
    EXPECT_EQ(SelectObject(stale, GetStockObject(BLACK_PEN)), nullptr);
    RECT rect = {0, 0, 1, 1};
    EXPECT_EQ(FillRect(stale, &rect, (HBRUSH)GetStockObject(WHITE_BRUSH)), 0);
  }
  DeleteDC(live);
}

// Each thread draws a box in a DIB of its own with a pen of its own and
// one pen all threads share, copies it to a window surface of its own and
// checks the pixels, while another thread reads the live count.
TEST_F(GdiHandles, ThreadsCreateSelectDrawAndDeleteAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  HPEN shared = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  ASSERT_NE(shared, nullptr);
  std::vector<int> wrong(kThreads, 0);
  std::atomic<bool> done{false};
  int counted_wrong = 0;
  std::thread counter([&] {
    while (!done)
      if (LiveGdiObjects() < 1) counted_wrong++;  // the shared pen at least
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; round++) {
        HPEN own = CreatePen(PS_SOLID, 1, RGB(t, round % 256, 0));
        void* bits = nullptr;
        HBITMAP image = CreateGrayDib(4, -3, &bits);
        HDC dc = CreateCompatibleDC(nullptr);
        if (own == nullptr || image == nullptr || dc == nullptr) {
          wrong[t]++;
          continue;
        }
        HGDIOBJ default_bitmap = SelectObject(dc, image);
        // The shared pen goes into every thread's DC at once.
        HGDIOBJ stock_pen = SelectObject(dc, shared);
        if (stock_pen != GetStockObject(BLACK_PEN)) wrong[t]++;
        // Gray 77 is a table entry of its own: the outline's bytes are 77.
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        if (SelectObject(dc, own) != shared) wrong[t]++;
        if (DeleteObject(own)) wrong[t]++;  // refused: selected
        HPEN gray = CreatePen(PS_SOLID, 1, RGB(77, 77, 77));
        SelectObject(dc, gray);
        Rectangle(dc, 0, 0, 4, 3);
        const BYTE* b = static_cast<const BYTE*>(bits);
        // Row 1 of the 4-byte rows: outline, white inside, outline.
        if (b[0] != 77 || b[4] != 77 || b[5] != 255 || b[6] != 255 ||
            b[7] != 77)
          wrong[t]++;
        Canvas canvas(4, 3, 0);
        BitBlt(canvas.dc(), 0, 0, 4, 3, dc, 0, 0, SRCCOPY);
        if (canvas.at(1, 1) != Gray(255) || canvas.at(0, 0) != Gray(77))
          wrong[t]++;
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, default_bitmap);
        if (!DeleteObject(own) || !DeleteObject(gray) || !DeleteDC(dc) ||
            !DeleteObject(image))
          wrong[t]++;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  done = true;
  counter.join();
  for (int t = 0; t < kThreads; t++) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  EXPECT_EQ(counted_wrong, 0);
  EXPECT_EQ(LiveGdiObjects(), 1) << "the shared pen only";
  EXPECT_TRUE(DeleteObject(shared)) << "selected nowhere any more";
}

// One DIB section contended by threads that each own a DC: a bitmap is in
// one DC at a time, so while a thread has it selected no other thread's
// SelectObject of it succeeds, and the colour the holder draws is the one it
// copies out. Every thread's own DIB meanwhile takes its boxes undisturbed.
TEST_F(GdiHandles, ABitmapIsInOneDeviceContextAtATimeAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  HBITMAP shared = CreateGrayDib(2, 2);
  ASSERT_NE(shared, nullptr);
  std::atomic<int> holders{0};
  std::atomic<int> overlaps{0}, wrong{0}, held{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      HDC dc = CreateCompatibleDC(nullptr);
      HDC own_dc = CreateCompatibleDC(nullptr);
      void* own_bits = nullptr;
      HBITMAP own = CreateGrayDib(2, 2, &own_bits);
      HGDIOBJ own_default = SelectObject(own_dc, own);
      // Gray levels 1..8, entries of their own in the gray DIB: the holder's
      // colour names it. A 2 x 2 box is all outline.
      const BYTE level = static_cast<BYTE>(t + 1);
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(level, level, level));
      HGDIOBJ stock_pen = SelectObject(dc, pen);
      HGDIOBJ own_stock_pen = SelectObject(own_dc, pen);
      for (int round = 0; round < kRounds; round++) {
        HGDIOBJ previous = SelectObject(dc, shared);
        if (previous != nullptr) {
          if (holders.fetch_add(1) != 0) overlaps++;
          held++;
          Rectangle(dc, 0, 0, 2, 2);
          Canvas canvas(2, 2, 0);
          BitBlt(canvas.dc(), 0, 0, 2, 2, dc, 0, 0, SRCCOPY);
          if (canvas.at(1, 1) != Gray(level)) wrong++;
          holders.fetch_sub(1);
          if (SelectObject(dc, previous) != shared) wrong++;
        }
        static_cast<BYTE*>(own_bits)[0] = 0;
        Rectangle(own_dc, 0, 0, 2, 2);
        if (static_cast<const BYTE*>(own_bits)[0] != level) wrong++;
      }
      SelectObject(own_dc, own_default);
      SelectObject(dc, stock_pen);
      SelectObject(own_dc, own_stock_pen);
      if (!DeleteObject(pen) || !DeleteDC(own_dc) || !DeleteObject(own) ||
          !DeleteDC(dc))
        wrong++;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(held.load(), 0);
  EXPECT_TRUE(DeleteObject(shared)) << "selected nowhere any more";
  EXPECT_EQ(LiveGdiObjects(), 0);
}

}  // namespace
}  // namespace glyphmere_test
