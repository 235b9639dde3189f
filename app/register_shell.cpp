// Registers the shell's and the audio controllers' components, their
// fresh-run reset, the driver's state fields and its `sounds` and `music`.
#include "shell/register_shell.h"
#include "audio/audio_controller.h"
#include "audio/music_controller.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/driver/driver.h"
#include "match/match_screen.h"
#include "shell/fontcolor.h"
#include "shell/fps_gui_text.h"
#include "shell/game_functions.h"
#include "shell/inert_components.h"
#include "shell/init.h"
#include "shell/keep_me.h"
#include "shell/nocta_gui.h"
#include "shell/social.h"
#include "shell/star_rating.h"

namespace ludo {

// Runs as the "shell" reset hook. It touches class-wide state only, so a shell class that gains
// static state needs its reset added to this list.
void resetShellState() {
    _init::resetClassState();
    AudioController::resetClassState();
    MusicController::resetClassState();
    MatchScreen::resetState();
    StatisticsScreen::resetState();
    GameFunctions::resetClassState();
}

// The hooks are plain assignments, so a repeated call replaces them and nothing piles up.
void installShellDriverHooks() {
    eng::DriverHooks& h = eng::Driver::get().hooks;
    h.drainSounds = [] { return AudioController::drainPlayed(); };
    h.music = []() -> std::optional<eng::DriverMusic> {
        // The instance is looked up on each query. An empty optional means there is no music
        // controller at all, which differs from a controller that is present but not playing.
        MusicController* m = MusicController::inst;
        if (!m) return std::nullopt;
        return eng::DriverMusic{m->playing(), m->currentSong(), m->volume()};
    };
}

// Types and the reset hook are added on the first call only, because the factory and the
// application keep them between runs; what follows the guard is repeated each time.
void registerShellComponents() {
    static bool done = false;
    if (!done) {
        done = true;
        eng::ComponentFactory::add<_init>("_init");
        eng::ComponentFactory::add<NoctaGUI>("NoctaGUI");
        eng::ComponentFactory::add<AudioController>("AudioController");
        eng::ComponentFactory::add<MusicController>("MusicController");
        eng::ComponentFactory::add<GameFunctions>("GameFunctions");
        eng::ComponentFactory::add<Social>("Social");
        eng::ComponentFactory::add<StarRating>("StarRating");
        eng::ComponentFactory::add<fontcolor>("fontcolor");
        eng::ComponentFactory::add<FPS_GuiText>("FPS_GuiText");
        eng::ComponentFactory::add<KeepMe>("KeepMe");
        eng::ComponentFactory::add<GuiController>("GuiController");
        eng::ComponentFactory::add<zoom>("zoom");
        // The hook is tied to the guard: added on every call, it would be registered once more
        // with each set-up of the game.
        eng::Application::get().addResetHook("shell", resetShellState);
    }
    // Every call registers the driver fields and hooks again: tests clear them
    // between runs (StateFields::clear) and then set the game up anew.
    _init::registerState();
    StarRating::registerState();
    installShellDriverHooks();
    MatchScreen::install();
}

}  // namespace ludo
