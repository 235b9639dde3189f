/*
 * Runs enet_initialize once, however many threads ask, and hands each caller the remembered
 * result.
 */
#include "engine/net/enet_init.h"

#include <enet/enet.h>

#include <mutex>

namespace eng {

bool ensureEnetInitialized() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = enet_initialize() == 0; });
    return ok;
}

}  // namespace eng
