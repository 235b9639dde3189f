#include "online/online_coupling.h"

#include <chrono>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/locale/localization.h"
#include "match/ludo_game_logic.h"
#include "match/match_calls.h"
#include "match/match_screen.h"
#include "match/rules/rules.h"
#include "online/multiplayer.h"
#include "online/online_state.h"
#include "online/payloads.h"
#include "online/room_client.h"
#include "shell/shell_requests.h"

namespace ludo {
namespace {
using G = LudoGameLogic;

constexpr double kLastWordSeconds = 30.0;
RoomPicture& room() { return OnlineState::game().room; }
ChannelState& channel() { return OnlineState::game().channel; }
std::string text(const std::string& key) { return eng::Localization::text(key, std::string(kMatchSheet)); }

std::string withValue(std::string s, const std::string& key, const std::string& value) {
    for (size_t p = s.find(key); p != std::string::npos; p = s.find(key, p + value.size()))
        s.replace(p, key.size(), value);
    return s;
}

std::string nameOfRoomPlayer(int id) {
    // An id that is not among the room's players gives a null pointer, which becomes an empty
    // name.
    const eng::RelayPlayer* p = room().player(id);
    return p ? p->name : std::string();
}

// The rules' verdict on a move received from another device.
bool moveAllowed(const online::MovePayload& m, const std::string& from) {
    MoveValidation v = validateMove(G::brikkePos, G::playerTurn, m.chip, m.value, m.capture);
    if (v.ok()) return true;
    eng::Log::error("Refused a move from " + from + ": " + online::formatMove(m) +
                    " is not allowed on this board (colour in turn " + std::to_string(G::playerTurn) + ")");
    return false;
}

// Matchmaker play: 2 s after the match ended the local seat leaves it.
eng::Routine disconnectMatchMode3() {
    co_await eng::WaitForSeconds{2.0f};
    int seat = Multiplayer::GCMyOrder;
    if (seat >= 0 && seat < online::kSeats) ShellRequests::GCPlayerStatus[seat] = kNotInMatch;
}

}  // namespace

int seatOfPlayerId(int id) {
    std::string wanted = std::to_string(id);
    int seat = -1;
    for (int j = 0; j < online::kSeats; ++j)
        if (ShellRequests::GCPlayerIds[j] == wanted) seat = j;
    return seat;
}

OnlineCoupling& OnlineCoupling::instance() {
    // Built on the first call and kept until the program ends, so the plain pointer stored by
    // install() does not dangle during play.
    static OnlineCoupling coupling;
    return coupling;
}

void OnlineCoupling::install() {
    installMatchOnline(&instance());
    // The waiting screen's line: how full the room is.
    MatchScreen::roomStatus = []() -> std::optional<RoomStatusView> {
        RoomClient* rc = RoomClient::main();
        if (!rc || !rc->transport().inRoom()) return std::nullopt;
        return RoomStatusView{room().players, room().maxPlayersPerRoom};
    };
}

std::string OnlineCoupling::roomDisplayName() {
    if (!ShellRequests::GCMyAlias.empty()) return ShellRequests::GCMyAlias;
    const std::string& stored = ShellRequests::playerName[1];
    // "Player 1" on both devices would tell nobody apart: a guest name then.
    if (stored.empty() || stored == eng::Localization::text("PLAYER1", "INIT")) return "";
    return stored;
}

std::string OnlineCoupling::makeFriendCode() {
    std::string code;
    for (int i = 0; i < kCodeLength; ++i)
        code += kCodeAlphabet[static_cast<size_t>(eng::Random::range(0, static_cast<int>(kCodeAlphabet.size())))];
    return code;
}

std::string OnlineCoupling::normalizedCode(const std::string& typed) {
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (kCodeAlphabet.find(c) == std::string_view::npos) return "";
        code += c;
    }
    return static_cast<int>(code.size()) == kCodeLength ? code : "";
}

void OnlineCoupling::roomWanted(LudoGameLogic&, bool withFriend) {
    friendMode = withFriend;
    friendSize = 0;
    friendCode.clear();
    codeTyped.clear();
    wrongCode = false;
    if (!withFriend) room().maxPlayersPerRoom = RoomPicture::kTwoPlayers;
}

void OnlineCoupling::chooseFriendSize(int players) {
    if (!friendMode || friendSize > 0 || G::gameStatus != kStateRoomConnecting) return;
    if (players < RoomPicture::kTwoPlayers || players > RoomPicture::kMostPlayers) return;
    friendSize = players;
    room().maxPlayersPerRoom = players;
    friendCode = makeFriendCode();
}

void OnlineCoupling::joinFriend(const std::string& typed) {
    RoomClient* rc = RoomClient::main();
    std::string code = normalizedCode(typed);
    wrongCode = code.empty() || code == friendCode;
    if (wrongCode || !rc || room().gameStarted) return;
    rc->joinRoomName = code;
    // Out of the own room first; the lobby then joins the friend's.
    if (rc->transport().inRoom()) rc->transport().leaveRoom();
    else if (rc->transport().inLobby()) rc->enterRoom();
}

// ---------------------------------------------------------------- per frame

void OnlineCoupling::afterBanner(LudoGameLogic& g) {
    // Chat out: handed over by the shell's chat box.
    std::string chatLine = takeChatOut();
    if (!chatLine.empty() && G::playMode == kModeRoom) channel().chatOut.push_back(chatLine);
    // The room has emptied. When the opponent left an unfinished match, the
    // remaining player wins before the match ends: checked here, ahead of the
    // exit, because the exit ends the match in this very frame and the room
    // client's disconnection has already emptied the player list.
    if (G::playMode == kModeRoom && room().players <= 1 && ShellRequests::gameIsPlaying &&
        matchStartingOrRunning(G::gameStatus)) {
        // A move that arrived while a screen was up (the chat box) or that
        // the match had not taken yet may be the one that decided the
        // match: it counts before any walkover.
        g.applyWaitingMove();
        applyUntakenMoves(g);
        if (room().gameOverTrigger) lonePlayerWins(g);
        g.disconnectAndExit();
        return;
    }
    // A hand-over whose move was applied last frame gets its checkpoint
    // before anybody can throw again.
    boardCheck.update(g);
    if (G::playMode == kModeRoom && room().gameStarted && matchRunning(G::gameStatus)) playersWhoLeft();
    // How long the other device has left this one's calls unanswered.
    const ChannelState& ch = channel();
    bool waiting = G::playMode == kModeRoom && room().gameStarted && (ch.receiptsPending || ch.myConfirmID != 0);
    unansweredFor = waiting ? unansweredFor + eng::Time::unscaledDeltaTime : 0;
    // Whether the reminder step about to run finds its deadline passed.
    reminderDue_ =
        G::playMode == kModeRoom && g.startWaitTimer > 0 && eng::Time::realtimeSinceStartup >= g.startWaitTimer;
}

void OnlineCoupling::afterReminder(LudoGameLogic& g) {
    ChannelState& ch = channel();
    bool due = reminderDue_;
    reminderDue_ = false;
    if (due && G::playMode == kModeRoom && g.gameOver) {
        // The deciding move may still be on its way to the other device:
        // leaving now would make its player the lone winner of a match it
        // lost. The room is left once everything is answered (or at most
        // kLastWordSeconds later).
        if (!ch.allAnswered() && leaveWaited_ < kLastWordSeconds) {
            leaveWaited_ += 1.0;
            remindIn(g, 1.0);
            return;
        }
        // A rematch offered by either player waits a while for the answer;
        // unanswered, both go back to the menu.
        if ((rematchMine_ || rematchTheirs_) && rematchWaited_ < kRematchWaitSeconds) {
            rematchWaited_ += 1.0;
            remindIn(g, 1.0);
            return;
        }
        leaveWaited_ = 0;
        g.disconnectAndExit();
        return;
    }
    // The device that decided the match ends it by that deadline; when its
    // reminder had already fired in the deciding turn, none runs: one starts.
    if (G::playMode == kModeRoom && g.gameOver && g.startWaitTimer <= 0 && ch.myTurn) remindIn(g, g.waitPlayerMove);

    roomSetup(g);

    // Matchmaker start: the first seat arrives with 4 added.
    if (G::gameStatus == kStateMatchmakerStart && ShellRequests::GCcurPlayer > 0) matchmakerFirstSeatArrived();

    // Matchmaker moves and passes, while waiting for a throw.
    if (G::playMode == kModeMatchmaker && G::gameStatus == kStateWaitingForThrow && !Multiplayer::gameActions.empty()) {
        std::string action;
        action.swap(Multiplayer::gameActions);
        applyPeerAction(g, action);
    }

    if (G::playMode != kModeRoom) return;

    // Chat in, at any state.
    if (ch.gameCommandIn == online::kChat) {
        std::string line = ch.gameMessageIn;
        int sender = ch.gameSenderIn;
        ch.takeInbox();
        showChat(line, sender);
    }

    // Commands, only while waiting for a throw.
    if (G::gameStatus == kStateWaitingForThrow && !ch.gameCommandIn.empty() && ch.gameCommandIn != online::kChat) {
        std::string command = ch.gameCommandIn;
        std::string message = ch.gameMessageIn;
        ch.takeInbox();
        applyRoomCommand(g, command, message);
    }
    boardCheck.update(g);
    boardCheck.answer(g);
    if (matchRunning(G::gameStatus) && !g.gameOver) {
        passFinishedColour(g);
        idlePlayer(g);
    }
}

bool OnlineCoupling::turnPlayedHere() const {
    const ChannelState& ch = channel();
    int seat = seatOfPlayerId(ch.curPlayerTurn);
    // The master hands on a finished colour's turn and plays a leaver's.
    if (room().isMaster && seat >= 0 &&
        (seatPlayedBy[seat] == kSeatComputer || ShellRequests::GCPlayerStatus[seat] == kFinished))
        return true;
    return ch.myTurn && !(seat >= 0 && ShellRequests::GCPlayerStatus[seat] == kFinished);
}

void OnlineCoupling::playersWhoLeft() {
    RoomPicture& r = room();
    // The seats as the match has them now (a room of two moves to blue and
    // green when it starts, TURNORDER seats the master's list).
    noteSeatPlayers();
    if (r.players < 2) return;  // a lone player wins by walkover instead
    for (int c = 0; c < online::kSeats; ++c) {
        if (seatPlayedBy[c] != kSeatPlayer) continue;
        int id = std::atoi(ShellRequests::GCPlayerIds[c].c_str());
        if (r.slotOf(id) >= 0) continue;
        seatPlayedBy[c] = kSeatComputer;
        static const char* colourKeys[4] = {"COLOUR_RED", "COLOUR_BLUE", "COLOUR_YELLOW", "COLOUR_GREEN"};
        std::string line = withValue(text("ONLINE_PLAYER_LEFT"), "{name}", ShellRequests::GCPlayerAlias[c]) + "\n" +
                           withValue(text("ONLINE_COMPUTER_PLAYS"), "{colour}", text(colourKeys[c]));
        eng::Log::info("Room: " + ShellRequests::GCPlayerAlias[c] + " (" + ShellRequests::GCPlayerIds[c] +
                       ") left; the computer plays colour " + std::to_string(c));
        eng::Messaging::send("QuickMessage", "Show", line);
    }
}

void OnlineCoupling::passFinishedColour(LudoGameLogic& g) {
    const ChannelState& ch = channel();
    // Only once the match has taken the hand-over that gave this colour
    // the turn, and only on the device that plays it.
    if (G::gameStatus != kStateWaitingForThrow || !ch.gameCommandIn.empty() || !ch.gameCommandOut.empty()) return;
    if (!isColour(G::playerTurn) || ShellRequests::GCPlayerStatus[G::playerTurn] == kPlaying) return;
    // The master passes it, so that nobody waits for a device whose player
    // is done (and may be reading its result, or gone).
    if (!room().isMaster || seatOfPlayerId(ch.curPlayerTurn) != G::playerTurn) return;
    eng::Log::info("Colour " + std::to_string(G::playerTurn) + " has finished: its turn passes");
    turnOver(g);
}

void OnlineCoupling::reminderShown(LudoGameLogic&) {
    if (G::playMode == kModeRoom && channel().myTurn) {
        idleDeadline_ = eng::Time::realtimeSinceStartup + kIdleSeconds;
        idleWallDeadline_ =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(kIdleSeconds * 1000));
        eng::Log::info("Room: reminder shown at " + std::to_string(eng::Time::realtimeSinceStartup));
    }
}

void OnlineCoupling::idlePlayer(LudoGameLogic& g) {
    ChannelState& ch = channel();
    if (!ch.myTurn) {
        // A popup of the turn (the reminder, a refused chip) goes with the
        // turn: left up, it would hold the others' moves under it.
        ShellRequests::closeTurnPopup();
        // The turn has left this device: an idle player's third turn makes
        // them a leaver once everything of it is answered.
        bool wasPlayed = playingForIdle;
        playingForIdle = false;
        idleDeadline_ = 0;
        if ((wasPlayed || idleTurns >= kIdleTurnsToLeave) && idleTurns >= kIdleTurnsToLeave && ch.allAnswered()) {
            idleTurns = 0;
            eng::Log::info("Room: " + std::to_string(kIdleTurnsToLeave) + " turns played for the idle player: leaving");
            g.disconnectAndExit();
            ShellRequests::showPopup(text("ONLINE_IDLE_LEFT"), 0, "");
        }
        return;
    }
    // The player throws by themselves: not idle.
    if (!playingForIdle && G::gameStatus == kStateDieRolling) {
        idleTurns = 0;
        idleDeadline_ = 0;
    }
    if (playingForIdle || idleDeadline_ <= 0 || eng::Time::realtimeSinceStartup < idleDeadline_) return;
    // Also on the wall clock: a headless game's clock runs far ahead of a
    // network that keeps the others waiting.
    if (std::chrono::steady_clock::now() < idleWallDeadline_) return;
    idleDeadline_ = 0;
    if (G::gameStatus != kStateWaitingForThrow && G::gameStatus != kStateThrowKnown &&
        G::gameStatus != kStateChipChosen)
        return;
    playingForIdle = true;
    ++idleTurns;
    eng::Log::info("Room: the turn is played for the idle player (" + std::to_string(idleTurns) + " in a row; state " +
                   std::to_string(G::gameStatus) + ", colour " + std::to_string(G::playerTurn) + ")");
    ShellRequests::closeTurnPopup();
    computerTakesTurn(g, kMedium);
    eng::Messaging::send("QuickMessage", "Show", text("ONLINE_PLAYED_FOR_YOU"));
}

bool OnlineCoupling::codeShown() const {
    RoomClient* rc = RoomClient::main();
    return friendMode && !friendCode.empty() && rc && rc->transport().inRoom() &&
           rc->transport().roomName() == friendCode;
}

bool OnlineCoupling::setUpLostConnection(LudoGameLogic& g) {
    RoomClient* rc = RoomClient::main();
    // State 7 asks for the connection in this very frame; from state 8 on
    // only the relay ends it (leaving the waiting screen ends the set-up too).
    if (G::gameStatus != kStateRoomWaiting || room().gameStarted || !rc ||
        rc->transport().state() != eng::RelayState::Disconnected)
        return false;
    eng::Log::info("Room play: the relay connection ended before the match started");
    g.endGame();
    ShellRequests::backToMainMenu();
    ShellRequests::showPopup(text("ONLINE_LOST"), 0, "");
    return true;
}

void OnlineCoupling::roomSetup(LudoGameLogic& g) {
    if (G::playMode != kModeRoom) return;
    if (setUpLostConnection(g)) return;
    RoomPicture& r = room();
    if (G::gameStatus == kStateRoomConnecting && !ShellRequests::selectPlayers && (!friendMode || friendSize > 0)) {
        r.myName = roomDisplayName();
        r.joinRefused = r.createRefused = false;
        codeTries_ = 0;
        if (RoomClient* rc = RoomClient::main()) {
            rc->hideMyRoom = friendMode;
            rc->joinRoomName.clear();
        }
        eng::Messaging::send(roomObjectName, "ConnectAndMakeRoom", friendMode ? friendCode : std::string());
        roomRequested();
    }
    if (G::gameStatus == kStateRoomWaiting && friendMode && !r.gameStarted) {
        RoomClient* rc = RoomClient::main();
        if (r.joinRefused && rc) {
            // The friend's code named no waiting room: back into the own one.
            r.joinRefused = false;
            wrongCode = true;
            rc->joinRoomName.clear();
            if (rc->transport().inLobby()) rc->enterRoom();
        }
        if (r.createRefused && rc && codeTries_ < kCodeTries) {
            // Another room has this code already: a new one (a few times;
            // a server that refuses every room is full).
            r.createRefused = false;
            ++codeTries_;
            friendCode = makeFriendCode();
            rc->myRoomName = friendCode;
            if (rc->transport().inLobby()) rc->enterRoom();
        }
    }
    if (G::gameStatus == kStateRoomWaiting && r.gameStarted) {
        seatRoomForNewMatch();
        leaveWaited_ = 0;
        rematchMine_ = rematchTheirs_ = false;
        rematchWaited_ = 0;
        onlineMatchStarts();
    }
}

void OnlineCoupling::noteSeatPlayers() {
    for (int c = 0; c < online::kSeats; ++c) {
        bool seated = !ShellRequests::GCPlayerIds[c].empty() && ShellRequests::GCPlayerStatus[c] != kNotInMatch;
        if (!seated) seatPlayedBy[c].clear();
        else if (seatPlayedBy[c].empty()) seatPlayedBy[c] = kSeatPlayer;
    }
}

void OnlineCoupling::applyUntakenMoves(LudoGameLogic& g) {
    ChannelState& ch = channel();
    while (!ch.gameCommandIn.empty() && !g.gameOver && G::gameStatus == kStateWaitingForThrow) {
        std::string command = ch.gameCommandIn;
        std::string message = ch.gameMessageIn;
        ch.takeInbox();
        if (command != online::kMove && command != online::kPlayerTurn) continue;
        applyRoomCommand(g, command, message);
        g.applyWaitingMove();
    }
}

void OnlineCoupling::seatRoomForNewMatch() {
    RoomPicture& r = room();
    int n = std::min(r.players, static_cast<int>(r.gamePlayers.size()));
    for (int i = 0; i < n && i < online::kSeats; ++i)
        seatOnlinePlayer(i, std::to_string(r.gamePlayers[i].id), r.gamePlayers[i].name);
    setOnlinePlayers(r.players);
    for (std::string& s : seatPlayedBy) s.clear();
    idleTurns = 0;
    playingForIdle = false;
    idleDeadline_ = 0;
    ShellRequests::openChatForNewMatch();
    boardCheck.reset();
}

void OnlineCoupling::lonePlayerWins(LudoGameLogic& g) {
    RoomPicture& r = room();
    r.gameOverTrigger = false;
    // A match that is already decided keeps its result.
    if (g.gameOver) return;
    int seat = seatOfPlayerId(r.myID);
    if (seat < 0) {
        eng::Log::warning("Lone player: no seat holds the local id " + std::to_string(r.myID));
        return;
    }
    channel().myTurn = true;
    lonePlayerWin_ = true;
    g.winByWalkover(seat);
    lonePlayerWin_ = false;
}

void OnlineCoupling::showChat(const std::string& line, int senderID) {
    // The sender by relay id; by display name only for a line that came
    // without one (names need not differ: two devices may both be "Player 1").
    int id = senderID;
    if (id <= 0) {
        std::string sender = online::parseChatLine(line).sender;
        for (int i = 0; i < room().players && i < static_cast<int>(room().gamePlayers.size()); ++i)
            if (room().gamePlayers[i].name == sender) {
                id = room().gamePlayers[i].id;
                break;
            }
    }
    int seat = id > 0 ? seatOfPlayerId(id) : -1;
    // The bubble in the sender's colour (the seat number itself named a
    // picture of another colour: blue's lines came in red).
    ShellRequests::showChatLine(line, ShellRequests::chatBubbleOf(seat >= 0 ? seat : kRed));
}

void OnlineCoupling::applyRoomCommand(LudoGameLogic& g, const std::string& command, const std::string& message) {
    RoomPicture& r = room();
    if (command == online::kMove) {
        auto m = online::parseMove(message);
        if (!m) {
            eng::Log::warning("Ignored MOVE \"" + message + "\": not a move");
            return;
        }
        // A room of more than two hears every six from the master, its
        // thrower's own included: that one is on the board already.
        bool ownMove = ShellRequests::GCPlayerIds[colourOf(m->chip)] == std::to_string(r.myID);
        if (ownMove && !r.isMaster) return;
        if (moveAllowed(*m, "the room")) g.applyReceivedMove(m->value, m->chip, m->capture, false);
        return;
    }
    if (command == online::kPlayerTurn) {
        auto p = online::parsePlayerTurn(message);
        if (!p) {
            eng::Log::warning("Ignored PLAYERTURN \"" + message + "\": not a player turn");
            return;
        }
        clearThrow();
        bool applied = false;
        if (p->move) {
            int owner = colourOf(p->move->chip);
            bool ownMove = ShellRequests::GCPlayerIds[owner] == std::to_string(r.myID);
            if ((r.isMaster || !ownMove) && moveAllowed(*p->move, "the room")) {
                g.applyReceivedMove(p->move->value, p->move->chip, p->move->capture, true);
                applied = true;
            }
        }
        int seat = seatOfPlayerId(p->id);
        if (seat >= 0) giveTurnTo(seat);
        else eng::Log::warning("PLAYERTURN names " + std::to_string(p->id) + ", who has no seat");
        if (!applied) g.finishTurn();
        boardCheck.handOverApplied();
        return;
    }
    if (command == online::kRematch) {
        if (!g.gameOver || rematchTheirs_) return;
        rematchTheirs_ = true;
        if (rematchMine_) startRematch(g);
        return;
    }
    if (command == online::kStateRequest) {
        if (r.isMaster) boardCheck.stateRequested();
        return;
    }
    if (command == online::kState) {
        auto st = online::parseState(message);
        if (!st || r.isMaster) {
            eng::Log::warning("Ignored STATE \"" + message + "\"");
            return;
        }
        boardCheck.applyState(g, *st);
        return;
    }
    if (command == online::kTurnOrder) {
        auto t = online::parseTurnOrder(message);
        if (!t) {
            eng::Log::warning("Ignored TURNORDER \"" + message + "\": not a turn order");
            return;
        }
        clearThrow();
        auto seatPlayer = [](int colour, int id) {
            seatOnlinePlayer(colour, std::to_string(id), nameOfRoomPlayer(id));
        };
        // Two-player matches use blue and green; a turn order whose count
        // differs from the room's seats its ids in order.
        int seated = static_cast<int>(t->ids.size()) == r.players ? r.players : 0;
        for (int j = 0; j < r.players && j < static_cast<int>(t->ids.size()); ++j)
            seatPlayer(onlineColourOfSeat(seated, j), t->ids[j]);
        for (std::string& s : seatPlayedBy) s.clear();
        noteSeatPlayers();
        int seat = seatOfPlayerId(t->first);
        if (seat >= 0) giveTurnTo(seat);
        g.finishTurn();
        return;
    }
    eng::Log::warning("Ignored command \"" + command + "\" in the inbox");
}

void OnlineCoupling::applyPeerAction(LudoGameLogic& g, const std::string& action) {
    auto m = online::parsePeerMessage(action);
    if (m && m->header == online::PeerHeader::Move) {
        if (moveAllowed(m->move, "seat " + std::to_string(m->seat)))
            g.applyReceivedMove(m->move.value, m->move.chip, m->move.capture, false);
        return;
    }
    if (m && m->header == online::PeerHeader::Next) {
        clearThrow();
        g.finishTurn();
        return;
    }
    eng::Log::warning("Ignored matchmaker action \"" + action + "\"");
}

// ---------------------------------------------------------------- match calls

OnlineCoupling::Rematch OnlineCoupling::rematch(const LudoGameLogic& g) const {
    Rematch m;
    m.possible = G::playMode == kModeRoom && g.gameOver && room().gameStarted && room().players == 2;
    m.mine = rematchMine_;
    m.theirs = rematchTheirs_;
    return m;
}

void OnlineCoupling::wantRematch(LudoGameLogic& g) {
    if (!rematch(g).possible || rematchMine_) return;
    rematchMine_ = true;
    channel().gameCommandOut = std::string(online::kRematch);
    channel().gameMessageOut.clear();
    if (rematchTheirs_) startRematch(g);
}

void OnlineCoupling::startRematch(LudoGameLogic& g) {
    rematchMine_ = rematchTheirs_ = false;
    rematchWaited_ = 0;
    leaveWaited_ = 0;
    RoomPicture& r = room();
    ChannelState& ch = channel();
    eng::Log::info("Rematch: both players agreed; a new match in the room");
    seatRoomForNewMatch();
    ch.boardTagIn.clear();
    ch.boardTagOut.clear();
    // As the first match began: the master in turn (its turn order stands).
    ch.curPlayerTurn = r.masterID;
    ch.myTurn = r.isMaster;
    rematchStarts(g);
}

int OnlineCoupling::localColour() const { return G::playMode == kModeRoom ? seatOfPlayerId(room().myID) : -1; }

bool OnlineCoupling::localMayAct(const LudoGameLogic& g) const {
    if (G::playMode == kModeMatchmaker) return G::playerTurn == Multiplayer::GCMyOrder;
    if (G::playMode == kModeRoom) {
        // A finished colour does not throw; its turn passes at once.
        bool finished =
            isColour(G::playerTurn) && ShellRequests::GCPlayerStatus[G::playerTurn] == kFinished && !g.gameOver;
        return channel().myTurn && !boardCheck.waitingForState() && !playingForIdle && !finished;
    }
    return false;
}

bool OnlineCoupling::computerPlaysTurn(const LudoGameLogic&) const {
    if (G::playMode != kModeRoom || !isColour(G::playerTurn)) return false;
    const ChannelState& ch = channel();
    if (ch.myTurn) return playingForIdle;
    // A leaver's colour, on the master: its throw waits until the hand-over
    // that gave it the turn is on the board; a turn begun is played out
    // whatever arrives meanwhile (the inbox waits for state 101).
    if (!room().isMaster || seatPlayedBy[G::playerTurn] != kSeatComputer ||
        ShellRequests::GCPlayerStatus[G::playerTurn] != kPlaying)
        return false;
    if (G::gameStatus != kStateWaitingForThrow) return true;
    return seatOfPlayerId(ch.curPlayerTurn) == G::playerTurn && ch.gameCommandIn.empty() &&
           !boardCheck.waitingForState();
}

void OnlineCoupling::handOverMove(LudoGameLogic&, const std::string& moveText) {
    if (G::playMode == kModeRoom) {
        channel().gameCommandOut = std::string(online::kMove);
        channel().gameMessageOut = moveText;
    } else if (G::playMode == kModeMatchmaker) {
        Multiplayer::sendMessage("MOVE" + std::to_string(Multiplayer::GCMyOrder) + moveText);
    }
}

void OnlineCoupling::turnOver(LudoGameLogic&) {
    if (G::playMode != kModeRoom) return;
    // A move received from another device (a six that finished its colour
    // passes the turn) is not this device's turn to hand over.
    if (!turnPlayedHere()) return;
    ChannelState& ch = channel();
    // A move still waiting in the outbox travels with the TURNOVER.
    if (ch.gameCommandOut != online::kMove) ch.gameMessageOut.clear();
    ch.gameCommandOut = std::string(online::kTurnOver);
}

void OnlineCoupling::firstFinisher(LudoGameLogic& g, int colour) {
    if (G::playMode == kModeMatchmaker) {
        if (colour == Multiplayer::GCMyOrder) celebrateWin(g, text("CONGRAT"));
        else playSound(kSoundOtherWon);
    } else if (G::playMode == kModeRoom) {
        if (channel().myTurn) {
            celebrateWin(g, lonePlayerWin_ ? "Player disconnected, " + text("CONGRAT") : text("CONGRAT"));
        } else {
            playSound(kSoundOtherWon);
        }
    }
}

void OnlineCoupling::seatsMovedToBlueAndGreen(LudoGameLogic&) {
    if (G::playMode != kModeMatchmaker) return;
    Multiplayer::GCMyOrder = Multiplayer::GCMyOrder == 0 ? kBlue : kGreen;
}

void OnlineCoupling::matchEnded(LudoGameLogic& g, int playMode) {
    if (playMode == kModeMatchmaker) g.startRoutine(disconnectMatchMode3());
}

void OnlineCoupling::closeConnection() {
    rematchMine_ = rematchTheirs_ = false;
    rematchWaited_ = 0;
    if (RoomClient* rc = RoomClient::main()) rc->disconnectFromService();
}

}  // namespace ludo
