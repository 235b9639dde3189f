// Registration: component types, the driver's fields and the fresh-run reset.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/driver/state_fields.h"
#include "match/ludo_game_logic.h"
#include "online/online_coupling.h"
#include "online/online_state.h"

namespace ludo {
void registerOnlineComponents();
}

using namespace ludo;

// Registers into global tables and does not undo it, so the types and fields stay known to later
// tests in the same process.
TEST(RegisterOnline, TypesFieldsAndResetOfAFreshRun) {
    registerOnlineComponents();
    for (const char* type : {"RoomClient", "RPC_TurnBased_Controller", "Multiplayer"})
        EXPECT_TRUE(eng::ComponentFactory::has(type)) << type;
    for (const char* path : {"room.players", "room.myID", "room.isMaster", "room.gameStarted", "room.gameOverTrigger",
                             "channel.myTurn", "channel.curPlayerTurn", "channel.lastMessageID"})
        EXPECT_TRUE(eng::StateFields::has(path)) << path;
    EXPECT_EQ(LudoGameLogic::online, &OnlineCoupling::instance());

    // Values unlike the defaults, so that the reset has something to undo. It must restore initial
    // values and not just zeros: curPlayerTurn goes back to -1 and the version to "1.0".
    OnlineState::game().room.players = 2;
    OnlineState::game().channel.lastMessageID = 17;
    OnlineState::game().channel.curPlayerTurn = 5;
    eng::Application::get().resetRun();
    EXPECT_EQ(OnlineState::game().room.players, 0);
    EXPECT_EQ(OnlineState::game().channel.lastMessageID, 0);
    EXPECT_EQ(OnlineState::game().channel.curPlayerTurn, -1);
    EXPECT_EQ(OnlineState::game().room.version, "1.0");
    // Checked a second time because a fresh run must still leave the match logic connected to the
    // online side.
    EXPECT_EQ(LudoGameLogic::online, &OnlineCoupling::instance());
}
