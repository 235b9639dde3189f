// `ludo` as the shell's end-to-end tests need it while the game's own entry
// point does not yet register every subsystem: the same start, with the
// match, scene and shell components registered before the main scene loads.
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_setup.h"
#include "app/register_scene.h"
#include "engine/runtime/runtime.h"
#include "match/match_components.h"
#include "shell/register_shell.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = eng::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "ludo: %s\n%s\n", error.c_str(), eng::optionsUsage());
        return 2;
    }
    if (!eng::Runtime::start(*options)) return 1;
    ludo::registerMatchComponents();
    ludo::registerSceneComponents();
    ludo::registerShellComponents();
    if (!ludo::setUpGame()) {
        eng::Runtime::stop();
        return 1;
    }
    return eng::Runtime::run();
}
