// ludo-services: the game's web service (news and ratings) and its admin
// commands. See cli.h for the command line and server.h for the protocol.
#include <cstdio>

#include "services/cli.h"

int main(int argc, char** argv) {
    services::blockStopSignals();
    services::CommandLine cl;
    std::string error;
    if (!services::splitCommandLine(argc, argv, cl, error)) {
        std::fprintf(stderr, "ludo-services: %s\n%s", error.c_str(), services::usage());
        return 2;
    }
    return services::runCommand(cl);
}
