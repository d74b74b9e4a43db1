// The layer's graphics calls from several threads at once, each on objects
// of its own, as the sheet's workers make them for every glyph: a DIB
// section for the glyph's image created and selected into a memory DC of the
// thread's, the cell filled on the thread's strip, the image copied onto it,
// then unselected and deleted. Items are glyphs; with objects that no two
// threads share, the glyphs a second per thread should not fall as threads
// are added.
//
//   build/bench/glyphmere_gdi_threads_bench --benchmark_repetitions=5
//   (with --benchmark_report_aggregates_only=true for the medians only)
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdint>

namespace {

// A top-down DIB section of `bpp` bits with a gray table for 8 bits.
HBITMAP MakeDib(int width, int height, int bpp) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bpp);
  info.header.biCompression = BI_RGB;
  for (int i = 0; i < 256; i++)
    info.colors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i),
                      static_cast<BYTE>(i), 0};
  void* bits = nullptr;
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                          DIB_RGB_COLORS, &bits, nullptr, 0);
}

void BM_OwnSurfaces(benchmark::State& state) {
  HDC strip = CreateCompatibleDC(nullptr);
  HBITMAP strip_bits = MakeDib(256, 32, 32);
  HGDIOBJ strip_default = SelectObject(strip, strip_bits);
  HDC images = CreateCompatibleDC(nullptr);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  int64_t glyphs = 0;
  for (auto _ : state) {
    for (int cell = 0; cell < 16; cell++) {
      HBITMAP image = MakeDib(12, 14, 8);
      HGDIOBJ previous = SelectObject(images, image);
      RECT box = {cell * 16, 0, cell * 16 + 16, 20};
      FillRect(strip, &box, white);
      BitBlt(strip, cell * 16 + 2, 3, 12, 14, images, 0, 0, SRCCOPY);
      SelectObject(images, previous);
      DeleteObject(image);
      glyphs++;
    }
  }
  state.SetItemsProcessed(glyphs);
  DeleteDC(images);
  SelectObject(strip, strip_default);
  DeleteDC(strip);
  DeleteObject(strip_bits);
}

BENCHMARK(BM_OwnSurfaces)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
