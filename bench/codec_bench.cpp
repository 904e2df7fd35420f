// CRC and framing speed in MB/s, for the record.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sim/sliced_crc16.h"
#include "transfer/crc16.h"
#include "transfer/protocol.h"

namespace {

void BM_Crc16Sector(benchmark::State& state)
{
    std::vector<std::uint8_t> sector(tovan::kSectorData, 0xA5);
    for (auto _ : state)
        benchmark::DoNotOptimize(tovan::crc16_x25(sector.data(), sector.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * tovan::kSectorData);
}
BENCHMARK(BM_Crc16Sector);

// The simulator's own CRC, eight bytes at a time.
void BM_SlicedCrc16Sector(benchmark::State& state)
{
    std::vector<std::uint8_t> sector(tovan::kSectorData, 0xA5);
    for (auto _ : state)
        benchmark::DoNotOptimize(tovan::sim::sliced_crc16_x25(sector.data(), sector.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * tovan::kSectorData);
}
BENCHMARK(BM_SlicedCrc16Sector);

// Framing one data block: 128 sectors sealed with their CRC in place.
void BM_SealBlock(benchmark::State& state)
{
    std::vector<std::uint8_t> block(tovan::kBlockWire, 0x5A);
    for (auto _ : state) {
        for (std::size_t at = 0; at < block.size();)
            at += tovan::seal_sector(block.data() + at, tovan::kSectorData);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * tovan::kBlockData);
}
BENCHMARK(BM_SealBlock);

}  // namespace

BENCHMARK_MAIN();
