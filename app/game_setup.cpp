/*
 * Registers the component types, then resolves and loads a scene file into the current scene.
 */
#include "app/game_setup.h"

#include "ads/register_ads.h"
#include "app/registration.h"
#include "app/update_order.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/res/resources.h"

namespace ludo {

void registerGameComponents() {
    static bool done = false;
    if (done) return;
    // Repeated setups skip registration.
    done = true;
    registerSceneComponents();
    registerMatchComponents();
    registerShellComponents();
    registerOnlineComponents();
    registerDialogComponents();
    registerAdsComponents();
    // Comes after all the registrations above.
    applyUpdateOrder();
}

bool setUpGame() { return setUpGame("scenes/main.json"); }

bool setUpGame(const char* scenePath) {
    // Precedes loading, so the scene's component types are known.
    registerGameComponents();
    std::string file = eng::Resources::resolve(scenePath, {".json"});
    if (file.empty()) {
        // An unresolved path is logged and reported as false; the current scene is not touched.
        eng::Log::error(std::string("Scene not found: ") + scenePath);
        return false;
    }
    return eng::Scene::current().loadFile(file);
}

}  // namespace ludo
