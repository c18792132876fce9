// SPDX-License-Identifier: MIT
// The container forms beside what a caller would write without them: a fresh
// new char[n] (and, for the vector forms, which cannot skip it, a zero-fill
// of it) plus the buffer call. Both allocate their result on every
// iteration, as a caller keeping each result must. Bytes per second count
// the plain bytes.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "text_transform_demo/base64.h"

namespace {

namespace ttd = text_transform_demo;

// Measures how fast Base64 calls that return or extend a string or vector run beside hand-written
// code that allocates a char array and calls the buffer function. The benchmarks take their input
// from InputsFor, which builds the bytes and their text once per size and shares them. The timed
// loop then holds only the allocation and the codec call, and CountBytes sets the throughput after
// it. The registrations near the end put a container form next to its hand-written counterpart and
// give both the same sizes.
struct Inputs {
    std::string bytes;
    std::string text;
};

// The returned reference stays good while other sizes are added, because a std::map doesn't move
// its elements on insertion. Callers fetch it before their timed loop, so building the input isn't
// measured.
const Inputs& InputsFor(const benchmark::State& state) {
    static std::map<std::size_t, Inputs> cache;
    const auto length = static_cast<std::size_t>(state.range(0));
    Inputs& inputs = cache[length];
    // A new entry is empty, so its size differs from the length and it gets filled; later calls
    // find the sizes equal and skip the work. For length 0 the empty entry is already right.
    if (inputs.bytes.size() != length) {
        inputs.bytes.resize(length);
        for (std::size_t n = 0; n < length; ++n) {
            // A fixed pattern, so runs see the same input: n = 0, 1, 2 give 13, 180 and 91 (347 &
            // 0xFF). As 167 is odd, 256 consecutive positions take on all 256 byte values.
            inputs.bytes[n] = static_cast<char>((n * 167 + 13) & 0xFF);
        }
        inputs.text = ttd::Base64EncodeToString(inputs.bytes);
    }
    return inputs;
}

void CountBytes(benchmark::State& state) {
    // Decoding rows use range(0) too, not the longer text, so their rates compare directly with
    // the encoding rows.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_EncodeToString(benchmark::State& state) {
    const Inputs& inputs = InputsFor(state);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(ttd::Base64EncodeToString(inputs.bytes));
    }
    CountBytes(state);
}
void BM_EncodeIntoNewChars(benchmark::State& state) {
    const Inputs& inputs = InputsFor(state);
    const std::size_t length = ttd::Base64EncodedLength(inputs.bytes.size());
    for ([[maybe_unused]] auto _ : state) {
        // Plain new char[n] leaves the memory uninitialised; std::make_unique<char[]> would zero
        // it and add the very cost this row leaves out.
        const std::unique_ptr<char[]> text(new char[length]);
        ttd::Base64EncodeTo(text.get(), inputs.bytes.data(), inputs.bytes.size());
        // Letting the pointer escape and then clobbering memory makes the compiler treat the
        // written characters as observed, so it can't drop the encoding.
        benchmark::DoNotOptimize(text.get());
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}
void BM_EncodeAppendToVector(benchmark::State& state) {
    const Inputs& inputs = InputsFor(state);
    for ([[maybe_unused]] auto _ : state) {
        // Declared inside the loop so that an iteration starts with no capacity and pays for its
        // own allocation.
        std::vector<std::uint8_t> text;
        ttd::Base64EncodeAppend(text, inputs.bytes);
        benchmark::DoNotOptimize(text.data());
    }
    CountBytes(state);
}
void BM_EncodeIntoNewZeroedChars(benchmark::State& state) {
    const Inputs& inputs = InputsFor(state);
    const std::size_t length = ttd::Base64EncodedLength(inputs.bytes.size());
    for ([[maybe_unused]] auto _ : state) {
        // The trailing parentheses zero the array, the one difference from BM_EncodeIntoNewChars.
        const std::unique_ptr<char[]> text(new char[length]());
        ttd::Base64EncodeTo(text.get(), inputs.bytes.data(), inputs.bytes.size());
        benchmark::DoNotOptimize(text.get());
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

void BM_DecodeToString(benchmark::State& state) {
    const Inputs& inputs = InputsFor(state);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(ttd::Base64DecodeToString(inputs.text));
    }
    CountBytes(state);
}
void BM_DecodeIntoNewChars(benchmark::State& state) {
    const Inputs& inputs = InputsFor(state);
    // An upper bound worked out from the text's size alone, so the buffer may be larger than the
    // decoded bytes; it is also passed as the destination's capacity.
    const std::size_t room = ttd::Base64DecodedLengthMax(inputs.text.size());
    for ([[maybe_unused]] auto _ : state) {
        const std::unique_ptr<char[]> bytes(new char[room]);
        benchmark::DoNotOptimize(
            ttd::Base64DecodeTo(bytes.get(), room, inputs.text.data(), inputs.text.size()));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}
void BM_DecodeToVector(benchmark::State& state) {
    const Inputs& inputs = InputsFor(state);
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(ttd::Base64DecodeToVector(inputs.text));
    }
    CountBytes(state);
}
void BM_DecodeIntoNewZeroedChars(benchmark::State& state) {
    const Inputs& inputs = InputsFor(state);
    const std::size_t room = ttd::Base64DecodedLengthMax(inputs.text.size());
    for ([[maybe_unused]] auto _ : state) {
        const std::unique_ptr<char[]> bytes(new char[room]());
        benchmark::DoNotOptimize(
            ttd::Base64DecodeTo(bytes.get(), room, inputs.text.data(), inputs.text.size()));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}
// Appending to a string that already holds a line, as a caller building a
// message does.
void BM_DecodeAppendToString(benchmark::State& state) {
    const Inputs& inputs = InputsFor(state);
    for ([[maybe_unused]] auto _ : state) {
        // Rebuilt in the loop, or the decoded bytes of successive iterations would pile up in one
        // string.
        std::string bytes = "decoded: ";
        ttd::Base64DecodeAppend(bytes, inputs.text);
        benchmark::DoNotOptimize(bytes.data());
    }
    CountBytes(state);
}
void BM_DecodeAfterALineInNewChars(benchmark::State& state) {
    const Inputs& inputs = InputsFor(state);
    // The 9 is the length of "decoded: " without its terminating null. It must match the memcpy
    // count, the destination offset and the amount taken off the capacity below.
    const std::size_t room = 9 + ttd::Base64DecodedLengthMax(inputs.text.size());
    for ([[maybe_unused]] auto _ : state) {
        const std::unique_ptr<char[]> bytes(new char[room]);
        std::memcpy(bytes.get(), "decoded: ", 9);
        benchmark::DoNotOptimize(
            ttd::Base64DecodeTo(bytes.get() + 9, room - 9, inputs.text.data(), inputs.text.size()));
        benchmark::ClobberMemory();
    }
    CountBytes(state);
}

// Expands after the arrow into three chained Arg calls, which become state.range(0): 64 bytes, 1
// MiB and 100 million bytes.
#define SIZES Arg(64)->Arg(1 << 20)->Arg(100'000'000)
BENCHMARK(BM_EncodeToString)->SIZES;
BENCHMARK(BM_EncodeIntoNewChars)->SIZES;
BENCHMARK(BM_EncodeAppendToVector)->SIZES;
BENCHMARK(BM_EncodeIntoNewZeroedChars)->SIZES;
BENCHMARK(BM_DecodeToString)->SIZES;
BENCHMARK(BM_DecodeIntoNewChars)->SIZES;
BENCHMARK(BM_DecodeAppendToString)->SIZES;
BENCHMARK(BM_DecodeAfterALineInNewChars)->SIZES;
BENCHMARK(BM_DecodeToVector)->SIZES;
BENCHMARK(BM_DecodeIntoNewZeroedChars)->SIZES;

}  // namespace

BENCHMARK_MAIN();
