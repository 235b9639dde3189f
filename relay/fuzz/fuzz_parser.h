#pragma once
// Fuzz entry point of the relay's packet handling, shared by the libFuzzer
// build and the replay driver.
//
// One input is used twice:
// 1. as a single packet in both directions: whatever decodes must encode back
//    to exactly the same bytes (the format has one spelling per message);
// 2. as a session: frames of [client 0..3][u16 length][packet] fed to the
//    lobby and room rules, where every message the server sends must decode.
// A broken property aborts, which both drivers report as a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace relay::fuzz {
// Writes a frame for the session part of an input.
void appendFrame(std::vector<std::uint8_t>& out, std::uint8_t client, const std::vector<std::uint8_t>& packet);
}  // namespace relay::fuzz
