// The PNG pieces' Adler-32: zlib's against libdeflate's over one piece's
// worth of scanline bytes (64 scanlines of the default sheet's width). The
// checksum's speed does not depend on the bytes, so they are a fixed
// pattern.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

// 64 scanlines of 5,521 pixels, each with its filter byte.
std::vector<unsigned char> PieceBytes() {
  std::vector<unsigned char> bytes(64 * (1 + 3 * 5521));
  for (size_t i = 0; i < bytes.size(); i++)
    bytes[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
  return bytes;
}

void BM_Adler32Zlib(benchmark::State& state) {
  const std::vector<unsigned char> bytes = PieceBytes();
  for (auto _ : state) {
    uLong adler = adler32(1, bytes.data(), static_cast<uInt>(bytes.size()));
    benchmark::DoNotOptimize(adler);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}

void BM_Adler32Libdeflate(benchmark::State& state) {
  const std::vector<unsigned char> bytes = PieceBytes();
  for (auto _ : state) {
    uint32_t adler = libdeflate_adler32(1, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(adler);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_Adler32Zlib);
BENCHMARK(BM_Adler32Libdeflate);

}  // namespace

BENCHMARK_MAIN();
