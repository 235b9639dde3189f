#pragma once
// Command-line flags of ludo-relay. Each flag takes a value, written either
// as "--flag value" or "--flag=value".
#include <string>

#include "relay/log.h"
#include "relay/server.h"

namespace relay {

const char* serverUsage();
// Fills config and level; on failure `error` says why ("help" for --help).
bool parseServerFlags(int argc, char** argv, ServerConfig& config, LogLevel& level, std::string& error);

}  // namespace relay
