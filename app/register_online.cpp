// Registers online play: the component types, the match coupling, the
// fresh-run reset of the class-wide online state and the driver's `room` and
// `channel` state fields.
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/driver/state_fields.h"
#include "online/multiplayer.h"
#include "online/online_coupling.h"
#include "online/online_state.h"
#include "online/room_client.h"
#include "online/rpc_turn_based_controller.h"

namespace ludo {

// The whole body runs once, the driver fields included. Most of the fields are bound to addresses,
// so the objects behind them must stay where they are for as long as the driver can read them.
void registerOnlineComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::ComponentFactory::add<RoomClient>("RoomClient");
    eng::ComponentFactory::add<RPC_TurnBased_Controller>("RPC_TurnBased_Controller");
    eng::ComponentFactory::add<Multiplayer>("Multiplayer");
    OnlineCoupling::install();
    eng::Application::get().addResetHook("online", [] {
        // The state is reset in place, which keeps the references to its room and channel bound
        // below valid across runs.
        OnlineState::game().reset();
        // Components created after the reset start out on the game's own state again, whatever
        // this pointer was set to during the last run.
        OnlineState::forNewComponents() = &OnlineState::game();
        Multiplayer::resetClassState();
        // Assigning a fresh BoardCheck over the old one clears the repair count but keeps the
        // member's address, which channel.boardRepairs is bound to.
        OnlineCoupling::instance().boardCheck = BoardCheck();
        OnlineCoupling::install();
    });

    using namespace eng::StateFields;
    RoomPicture& room = OnlineState::game().room;
    ChannelState& channel = OnlineState::game().channel;
    bindInt("room.players", &room.players);
    bindInt("room.maxPlayers", &room.maxPlayersPerRoom);
    bindStringArray("room.seats", OnlineCoupling::instance().seatPlayedBy, 4);
    bindInt("room.myID", &room.myID);
    bindBool("room.isMaster", &room.isMaster);
    bindBool("room.gameStarted", &room.gameStarted);
    bindBool("room.gameOverTrigger", &room.gameOverTrigger);
    bindBool("channel.myTurn", &channel.myTurn);
    bindInt("channel.curPlayerTurn", &channel.curPlayerTurn);
    bindInt("channel.lastMessageID", &channel.lastMessageID);
    bindInt("channel.boardRepairs", &OnlineCoupling::instance().boardCheck.repairs);
    bindString("room.friendCode", &OnlineCoupling::instance().friendCode);
    bindString("room.codeTyped", &OnlineCoupling::instance().codeTyped);
    bindBool("room.wrongCode", &OnlineCoupling::instance().wrongCode);
    // Computed on each read through codeShown(), unlike the bound fields above, which refer to a
    // stored variable.
    addBool("room.codeShown", [] { return OnlineCoupling::instance().codeShown(); });
}

}  // namespace ludo
