/*
 * Keeps the component names of the frame's update order in one static list and hands that list to
 * the component factory.
 */
#include "app/update_order.h"

#include "engine/core/scene.h"

namespace ludo {

const std::vector<std::string>& updateOrder() {
    static const std::vector<std::string> order = {"_init", "RoomClient", "RPC_TurnBased_Controller", "LudoGameLogic",
                                                   "diceControl"};
    return order;
}

void applyUpdateOrder() { eng::ComponentFactory::setUpdateOrder(updateOrder()); }

}  // namespace ludo
