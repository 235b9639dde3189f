// Fuzz entry point for every text that reaches the game from another device:
// the command channel's payloads, chat lines and the matchmaker's peer
// messages, first through the pure parsers (with their round-trip and range
// invariants), then through the channel's remote methods and Multiplayer on
// a fixed room picture. Any broken invariant aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/fuzz_target.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/net/fake_relay.h"
#include "online/multiplayer.h"
#include "online/payloads.h"
#include "online/room_client.h"
#include "online/rpc_turn_based_controller.h"
#include "shell/init_state.h"

namespace {
using namespace ludo;
using namespace ludo::online;

// The byte count is printed beside the text because %.*s stops at a zero byte, so an input holding
// one is shown cut short. The abort makes the failing input count as a crash for the fuzzer.
void require(bool ok, const char* what, std::string_view input) {
    if (ok) return;
    std::fprintf(stderr, "payload fuzz: %s broken for input of %zu bytes: \"%.*s\"\n", what, input.size(),
                 static_cast<int>(input.size()), input.data());
    std::abort();
}

// A move text packs three fields: "30603" is value 3, chip 6, capture 3. In "60599" the capture
// field is 99, the one value accepted outside the chip range 0 to 15.
bool validMove(const MovePayload& m) {
    return m.value >= 1 && m.value <= 6 && m.chip >= 0 && m.chip <= 15 &&
           ((m.capture >= 0 && m.capture <= 15) || m.capture == 99);
}

// Refusing a text is always a valid outcome; only an accepted one is checked. The round trips
// allow one spelling per value: accepting "007" as a relay id would fail, since it formats back as
// "7".
void parsers(std::string_view s) {
    if (auto m = parseMove(s)) {
        require(validMove(*m), "move range", s);
        require(formatMove(*m) == s, "move round trip", s);
    }
    if (auto id = parseRelayId(s)) require(*id > 0 && std::to_string(*id) == s, "relay id round trip", s);
    // For "2:2,5" the loop rebuilds "2:" + "2" + ",5" and finds the first player, 2, in the list.
    // A starting player outside the list or an id listed twice breaks the turn order.
    if (auto t = parseTurnOrder(s)) {
        require(!t->ids.empty() && t->ids.size() <= static_cast<size_t>(kSeats), "turn order size", s);
        std::string back = std::to_string(t->first) + ":";
        bool firstListed = false;
        for (size_t i = 0; i < t->ids.size(); ++i) {
            back += (i ? "," : "") + std::to_string(t->ids[i]);
            firstListed = firstListed || t->ids[i] == t->first;
            for (size_t j = 0; j < i; ++j) require(t->ids[i] != t->ids[j], "turn order unique", s);
        }
        require(firstListed, "turn order first listed", s);
        require(back == s, "turn order round trip", s);
    }
    if (auto t = parseBoardTag(s)) require(formatBoardTag(*t) == s && t->checkpoint > 0, "board tag round trip", s);
    // Sizes are checked before the loop over positions, which run from 0 (in the yard) to 45
    // (home).
    if (auto st = parseState(s)) {
        require(formatState(*st) == s, "state round trip", s);
        require(st->positions.size() == 16 && st->status.size() == 4 && st->playerTurn >= 0 &&
                    st->playerTurn < kSeats && st->playersCompleted <= kSeats,
                "state range", s);
        for (int p : st->positions) require(p >= 0 && p <= 45, "state position range", s);
    }
    if (auto p = parsePlayerTurn(s)) {
        std::string back = std::to_string(p->id) + (p->move ? ":" + formatMove(*p->move) : "");
        require(back == s, "player turn round trip", s);
        require(!p->move || validMove(*p->move), "player turn move range", s);
    }
    // The answers are ignored here: the calls only have to survive whatever text they get.
    for (std::string_view word : {kMove, kTurnOver, kStillMyTurn, kPlayerTurn, kTurnOrder, kChat}) {
        isCommandToMaster(word, s);
        isMasterMessage(word, s);
    }
    // Splitting a line may drop characters but must not lengthen it, and no colon may stay in the
    // sender.
    ChatLine c = parseChatLine(s);
    require(c.sender.find(':') == std::string::npos, "chat sender", s);
    require(c.sender.size() + c.text.size() <= s.size(), "chat size", s);
    if (auto m = parsePeerMessage(s)) {
        switch (m->header) {
            case PeerHeader::Alias: require(m->playerId.find('|') == std::string::npos, "alias id", s); break;
            case PeerHeader::Turn: require(m->digit >= 4 && m->digit <= 7, "turn digit", s); break;
            case PeerHeader::Chat: require(m->seat >= 0 && m->seat < kSeats, "chat seat", s); break;
            case PeerHeader::Move:
                require(m->seat >= 0 && m->seat < kSeats && validMove(m->move) && s.size() == 10, "peer move", s);
                break;
            case PeerHeader::Next:
                require(m->seat >= 0 && m->seat < kSeats && m->value >= 1 && m->value <= 6, "peer next", s);
                break;
        }
    }
    stripPeerPrefix(s);
    // The two halves stand in for two player ids; five bytes split into two and three. A strict
    // order never puts an id before itself, nor two ids each before the other.
    size_t half = s.size() / 2;
    std::string_view x = s.substr(0, half), y = s.substr(half);
    require(!peerIdLess(x, x), "id order irreflexive", s);
    require(!(peerIdLess(x, y) && peerIdLess(y, x)), "id order asymmetric", s);
}

// A device in a started two-player room (ids 2 and 5), not connected.
struct Device {
    // The factory captures this device's relay, so it is in place only while the components are
    // created and is cleared afterwards.
    Device() {
        eng::Log::setEchoToStderr(false);
        RoomClient::setTransportFactory([this] { return relay.makeClient(); });
        object = eng::Scene::current().create("FuzzRoomClient");
        client = object->addComponent<RoomClient>();
        channel = object->addComponent<RPC_TurnBased_Controller>();
        multiplayer = object->addComponent<Multiplayer>();
        RoomClient::setTransportFactory({});
    }
    // Both roles share one room in which id 2 is the master: the flag decides whether this device
    // is 2 or 5. Run it before each group of calls, because the device outlives a single input.
    void resetPicture(bool master) {
        RoomPicture& r = client->room();
        eng::RelayPlayer ann{2, "Ann", master, master}, bob{5, "Bob", !master, !master};
        r.gamePlayers = {ann, bob};
        r.players = 2;
        r.myID = master ? 2 : 5;
        r.isMaster = master;
        r.masterID = 2;
        r.gameStarted = true;
        channel->init();
        channel->waitReceivedMSGConfirm = master;
    }
    eng::FakeRelay relay;
    eng::GameObject* object = nullptr;
    RoomClient* client = nullptr;
    RPC_TurnBased_Controller* channel = nullptr;
    Multiplayer* multiplayer = nullptr;
};

// Built on the first call and kept for the whole process, so inputs share its scene object and
// channel.
Device& device() {
    static Device d;
    return d;
}

void components(std::string_view s, std::uint8_t selector) {
    Device& d = device();
    std::string text(s);
    eng::RelayPlayer ann{2, "Ann", false, true}, bob{5, "Bob", false, false};
    int number = 0;
    // At most four bytes are mixed in, so the int cannot overflow; "10" gives 49 * 31 + 48 = 1567.
    // The cast keeps bytes above 127 from counting as negative.
    for (char c : s.substr(0, 4)) number = number * 31 + static_cast<unsigned char>(c);

    d.resetPicture(false);
    // Ids here run from 1 to 8, so the MOVE that follows with 9 is always the newer message.
    // Selector 13 sends PLAYERTURN with id 6.
    d.channel->GameMessage(ann, selector & 1 ? "PLAYERTURN" : "TURNORDER", text, 1 + (selector & 7));
    d.channel->GameMessage(ann, "MOVE", text, 9);
    d.channel->ChatMessage(ann, text);
    // The input also serves as the method name, with a string, an int and a string as arguments.
    d.channel->receiveCall(ann, text.substr(0, 18), {text, number, text});
    require(d.channel->channel().lastMessageID <= 9, "message id", s);

    // Now this device is the master and receives what a client sends; the updates then let the
    // channel act on it.
    d.resetPicture(true);
    static const char* words[] = {"MOVE", "TURNOVER", "STILLMYTURN", "CHAT"};
    d.channel->GameMessageToMaster(bob, words[selector % 4], text, number);
    d.channel->ReceiptGameMessage(bob, number, selector & 1 ? 5 : number);
    d.channel->update();
    d.channel->update();

    // Only one seat is taken, by id "7", and the selector picks which: 50, the character '2',
    // gives seat 2.
    for (auto& id : InitState::GCPlayerIds) id.clear();
    InitState::GCPlayerIds[selector % 4] = "7";
    d.multiplayer->getMessage(text);
    // The action is either left empty or holds the whole message. It is static, so without the
    // clearing it would be compared with the next input.
    require(Multiplayer::gameActions.empty() || Multiplayer::gameActions == text, "peer action", s);
    Multiplayer::gameActions.clear();
}

}  // namespace

// For the replay's mutations: the characters of the payload formats.
const char* fuzzAlphabet() { return "0123456789:,|- MOVETURNCHATALIANEXTPLAYERTURNOVERSTILLMY"; }
// A state with sixteen two-digit positions and a one-digit checkpoint takes 58 characters, so it
// fits.
std::size_t fuzzMaxInput() { return 256; }

// The view borrows the fuzzer's buffer, which has no terminating zero and is valid only during
// this call. The selector is the first byte of the text itself, or 0 for an empty input, where
// data[0] must not be read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view s(reinterpret_cast<const char*>(data), size);
    parsers(s);
    components(s, size ? data[0] : 0);
    return 0;
}
