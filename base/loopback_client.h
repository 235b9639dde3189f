#pragma once
// A TCP connection to a server on 127.0.0.1 from a chosen loopback address:
// every 127.x.y.z reaches the server, and each counts there as a client of
// its own, so one machine can stand for many clients.
#include <string>

namespace base {

// A blocking socket connected from `from` (e.g. "127.0.0.2") to
// 127.0.0.1:`port`, or -1 when it could not connect.
int connectFromLoopback(int port, const std::string& from);

}  // namespace base
