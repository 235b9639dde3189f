#pragma once
// A loopback port that nothing listens on: bound once by the system's choice,
// then released. Servers under test and under a benchmark start on it, and
// clients aimed at it find nobody there. Where the server itself can bind
// port 0 and print the port it got (ludo-relay, ludo-services), prefer that:
// nothing can take the port in between.
#include <cstdint>

namespace base {

enum class Transport { Tcp, Udp };

// 0 when the system gives none.
std::uint16_t unusedLoopbackPort(Transport transport = Transport::Tcp);

}  // namespace base
