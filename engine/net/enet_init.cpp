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

void keepUnreliableSends(ENetPeer* peer) {
    // Without deceleration the throttle never leaves its full scale (ENet's
    // starting value), at which no send is dropped.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

}  // namespace eng
