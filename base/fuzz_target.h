#pragma once
// What a fuzz target gives the replay driver (fuzz_replay_main.cpp) besides
// libFuzzer's entry point, so that one driver replays every target of the
// tree (relay packets, services forms, online payloads, driver lines,
// preference values) on every test run, without libFuzzer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The characters inputs are made of (mutations insert them, so that they
// reach past the first checks).
const char* fuzzAlphabet();
// The longest input worth trying (past the target's own length limits).
std::size_t fuzzMaxInput();
// Named seed inputs the target makes from its own types, written by
// `--write-seeds DIR` to start a corpus. A target without any leaves it out.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fuzzSeeds() __attribute__((weak));
