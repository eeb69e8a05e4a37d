#include <benchmark/benchmark.h>

#include <vector>

#include "tnc_buffer.h"

namespace {

// A 1 MiB reply body built in 100-byte appends and drained in 8 KiB chunks,
// as the m-obex handlers build bodies and the OBEX server sends them.
void BM_BufferBuildAndDrain1MiB(benchmark::State &state) {
  constexpr uint32_t kBody = 1024 * 1024, kPiece = 100, kChunk = 8192;
  std::vector<uint8_t> piece(kPiece, 0x5A), chunk(kChunk);
  for (auto _ : state) {
    TncDataBuffer *b = nullptr;
    tncBufferCreate(&b, 1024);
    for (uint32_t n = 0; n < kBody; n += kPiece) tncBufferAppend(b, piece.data(), kPiece);
    while (tncBufferGetLength(b) > 0) {
      uint32_t take = tncBufferGetLength(b) < kChunk ? tncBufferGetLength(b) : kChunk;
      tncBufferRead(b, chunk.data(), take);
    }
    benchmark::DoNotOptimize(chunk.data());
    tncBufferDelete(b);
  }
  state.SetBytesProcessed(state.iterations() * kBody);
}
BENCHMARK(BM_BufferBuildAndDrain1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
