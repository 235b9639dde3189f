// The game's entry point: options, the engine run, the game's scene.
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "engine/runtime/runtime.h"

// The exit status is 2 for bad options, 0 after the help text, 1 when the engine or the scene
// fails to start, and otherwise whatever the run returns.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = eng::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "ludo: %s\n%s\n", error.c_str(), eng::optionsUsage());
        return 2;
    }
    if (options->help) {
        std::printf("%s\n", eng::optionsUsage());
        return 0;
    }
    if (!eng::Runtime::start(*options)) return 1;
    if (!ludo::setUpGame()) {
        // The engine has already started here, so it is stopped before leaving.
        eng::Runtime::stop();
        return 1;
    }
    return eng::Runtime::run();
}
