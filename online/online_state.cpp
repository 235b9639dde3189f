/*
 * Holds the state shared by room play and passes commands to the match in order of arrival:
 * deliver() queues an entry, and takeInbox() lifts the front one into the fields the match reads.
 */
#include "online/online_state.h"

#include <algorithm>

namespace ludo {

int RoomPicture::slotOf(int id) const {
    int slot = -1;
    int n = std::min(players, static_cast<int>(gamePlayers.size()));
    for (int i = 0; i < n; ++i)
        if (gamePlayers[i].id == id) slot = i;
    return slot;
}

const eng::RelayPlayer* RoomPicture::player(int id) const {
    int slot = slotOf(id);
    // Points into gamePlayers, so it must not be kept across a change of that list.
    return slot < 0 ? nullptr : &gamePlayers[slot];
}

void ChannelState::deliver(const std::string& command, const std::string& message, int senderID) {
    inboxQueue.push_back(InboxEntry{command, message, senderID});
    // An empty gameCommandIn marks the front place as free; otherwise the entry waits for the
    // match's next takeInbox().
    if (gameCommandIn.empty()) takeInbox();
}

void ChannelState::takeInbox() {
    gameCommandIn.clear();
    gameMessageIn.clear();
    gameSenderIn = 0;
    if (inboxQueue.empty()) return;
    gameCommandIn = std::move(inboxQueue.front().command);
    gameMessageIn = std::move(inboxQueue.front().message);
    gameSenderIn = inboxQueue.front().senderID;
    inboxQueue.pop_front();
}

OnlineState& OnlineState::game() {
    static OnlineState state;
    return state;
}

OnlineState*& OnlineState::forNewComponents() {
    static OnlineState* target = &game();
    return target;
}

void OnlineState::reset() {
    room = RoomPicture();
    channel = ChannelState();
    roomClient = nullptr;
}

}  // namespace ludo
