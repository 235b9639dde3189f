#include "online/board_check.h"

#include <cstdint>
#include <cstdio>

#include "engine/core/log.h"
#include "match/ludo_game_logic.h"
#include "online/online_state.h"
#include "shell/shell_requests.h"

namespace ludo {
namespace {
using G = LudoGameLogic;

constexpr std::size_t kKeptCheckpoints = 32;

ChannelState& channel() { return OnlineState::game().channel; }
RoomPicture& room() { return OnlineState::game().room; }

}  // namespace

void BoardCheck::reset() {
    int kept = repairs;
    *this = BoardCheck();
    repairs = kept;
}

void BoardCheck::handOverApplied() {
    ++checkpoint_;
    pending_ = true;
}

std::string BoardCheck::hashOfMatch() {
    // FNV-1a over the values; short, but any one chip out of place changes it.
    std::uint32_t h = 2166136261u;
    auto mix = [&h](int v) {
        h ^= static_cast<std::uint32_t>(v) & 0xffu;
        h *= 16777619u;
    };
    for (int p : G::brikkePos) mix(p);
    mix(G::playerTurn);
    for (int s : ShellRequests::GCPlayerStatus) mix(s);
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(h));
    return buf;
}

online::StatePayload BoardCheck::stateOfMatch() const {
    online::StatePayload st;
    st.checkpoint = checkpoint_;
    st.playerTurn = G::playerTurn;
    st.positions.assign(std::begin(G::brikkePos), std::end(G::brikkePos));
    st.status.assign(std::begin(ShellRequests::GCPlayerStatus), std::end(ShellRequests::GCPlayerStatus));
    st.playersCompleted = G::playersCompleted;
    return st;
}

void BoardCheck::update(LudoGameLogic&) {
    if (G::playMode != kModeRoom) return;
    if (pending_ && G::gameStatus != kStateMoveDecided) record();
    if (room().isMaster) return;
    compare();
    ChannelState& ch = channel();
    if (differsAt_ > 0 && !requested_ && G::gameStatus == kStateWaitingForThrow && ch.gameCommandOut.empty()) {
        ch.gameCommandOut = std::string(online::kStateRequest);
        ch.gameMessageOut = std::to_string(differsAt_);
        requested_ = true;
        differsAt_ = 0;
    }
}

void BoardCheck::record() {
    pending_ = false;
    if (checkpoint_ <= 0) return;
    std::string hash = hashOfMatch();
    if (room().isMaster) {
        channel().boardTagOut = online::formatBoardTag({checkpoint_, hash});
        return;
    }
    history_.push_back(Entry{checkpoint_, hash});
    while (history_.size() > kKeptCheckpoints) history_.pop_front();
}

void BoardCheck::compare() {
    auto tag = online::parseBoardTag(channel().boardTagIn);
    if (!tag || tag->checkpoint <= comparedUpTo_) return;
    // A checkpoint this device has not reached yet is compared when it has.
    if (tag->checkpoint > checkpoint_ || (tag->checkpoint == checkpoint_ && pending_)) return;
    comparedUpTo_ = tag->checkpoint;
    for (const Entry& e : history_) {
        if (e.checkpoint != tag->checkpoint) continue;
        if (e.hash != tag->hash && !requested_ && differsAt_ == 0) {
            differsAt_ = e.checkpoint;
            eng::Log::warning("The board differs from the master's at checkpoint " + std::to_string(e.checkpoint) +
                              " (here " + e.hash + ", the master " + tag->hash + "): asking for the master's state");
        }
        return;
    }
}

void BoardCheck::answer(LudoGameLogic&) {
    ChannelState& ch = channel();
    // Everything the master has announced before is on its board: its inbox
    // is empty (every hand-over it queued is applied) and nothing waits to go.
    if (!answerDue_ || !room().isMaster || G::gameStatus != kStateWaitingForThrow || pending_ ||
        !ch.gameCommandIn.empty() || !ch.gameCommandOut.empty())
        return;
    answerDue_ = false;
    ch.gameCommandOut = std::string(online::kState);
    ch.gameMessageOut = online::formatState(stateOfMatch());
    eng::Log::info("Board state sent at checkpoint " + std::to_string(checkpoint_));
}

void BoardCheck::applyState(LudoGameLogic& g, const online::StatePayload& st) {
    takeBoard(g, st.positions, st.status, st.playerTurn, st.playersCompleted);
    // Whose turn it is follows the master's board as well.
    ChannelState& ch = channel();
    auto id = online::parseRelayId(ShellRequests::GCPlayerIds[st.playerTurn]);
    if (id) {
        ch.curPlayerTurn = *id;
        ch.myTurn = *id == room().myID;
    }
    checkpoint_ = st.checkpoint;
    history_.clear();
    pending_ = false;
    history_.push_back(Entry{checkpoint_, hashOfMatch()});
    // The master's own tag of this checkpoint may predate moves that the
    // state already holds: later checkpoints are compared again.
    comparedUpTo_ = checkpoint_;
    differsAt_ = 0;
    requested_ = false;
    ++repairs;
    eng::Log::warning("The board was repaired from the master's state at checkpoint " + std::to_string(checkpoint_));
}

}  // namespace ludo
