// What room play draws on the match screen: the waiting screen of states 7
// and 8 (with the friend's code) and, over a running match, the local
// player's colour and a word when the other device stops answering.
#include <algorithm>

#include "engine/core/clipboard.h"
#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/locale/localization.h"
#include "match/ludo_game_logic.h"
#include "match/match_calls.h"
#include "match/match_screen.h"
#include "online/online_coupling.h"
#include "online/online_state.h"
#include "shell/shell_requests.h"

namespace ludo {
namespace gui = eng::gui;
using eng::Rect;
using G = LudoGameLogic;

namespace {

std::string withValue(std::string text, const std::string& key, const std::string& value) {
    for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + value.size()))
        text.replace(p, key.size(), value);
    return text;
}

// White, centred text on the dark panel, readable on every board.
const gui::Style& panelText(int fontSize = 0) {
    static gui::Style styles[3];
    int i = fontSize == 0 ? 0 : (fontSize < 40 ? 1 : 2);
    gui::Style& s = styles[i];
    if (s.name.empty()) {
        s.name = "RoomPanelText" + std::to_string(i);
        s.normal.textColor = eng::Color(1, 1, 1, 1);
        s.alignment = eng::Anchor::MiddleCenter;
        s.wordWrap = true;
        s.bold = i > 0;
    }
    s.fontSize = fontSize;
    return s;
}

void panel(const Rect& r) {
    static eng::TextureRef backdrop = eng::Texture::solid(eng::Color(0.06f, 0.07f, 0.1f, 0.88f));
    gui::DrawTexture(r, backdrop);
}

// The code goes on the clipboard as well, ready to paste into a message to
// the friend.
void offerCodeToClipboard(const std::string& code) {
    if (!code.empty()) eng::Clipboard::set(code);
}

}  // namespace

void OnlineCoupling::drawRoomScreen(LudoGameLogic&, const ScreenArea& a) {
    const float W = a.W, H = a.H, u = a.u;
    const int state = G::gameStatus;
    std::string status;
    if (state == kStateRoomWaiting && MatchScreen::roomStatus)
        if (auto view = MatchScreen::roomStatus())
            status = MatchScreen::roomStatusText(G::text("ONLINE_ROOM_STATUS"), view->players, view->max);

    // As wide as the screen allows, at most 340 units at scale 1.
    const float bw = std::min(340 * u, W - 20);
    if (!friendMode) {
        Rect box(W / 2 - bw / 2, H / 2 - 120 * u, bw, 140 * u);
        panel(box);
        gui::Label(Rect(box.x + 10 * u, box.y + 15 * u, box.width - 20 * u, 60 * u),
                   G::text(state == kStateRoomConnecting ? "ONLINE_CONNECTING" : "ONLINE_WAITING"), panelText());
        if (!status.empty())
            gui::Label(Rect(box.x + 10 * u, box.y + 80 * u, box.width - 20 * u, 40 * u), status, panelText());
        return;
    }

    if (friendSize == 0) {
        // The room's size comes first; the code follows from it.
        Rect box(W / 2 - bw / 2, H / 2 - 150 * u, bw, 230 * u);
        panel(box);
        float x = box.x + 10 * u, w = box.width - 20 * u;
        gui::Label(Rect(x, box.y + 10 * u, w, 40 * u), G::text("FRIEND_SIZE_TITLE"), panelText());
        for (int n = RoomPicture::kTwoPlayers; n <= RoomPicture::kMostPlayers; ++n) {
            Rect b(x + w / 2 - 110 * u, box.y + (60 + 55 * (n - RoomPicture::kTwoPlayers)) * u, 220 * u, 44 * u);
            if (gui::Button(b, G::text("FRIEND_SIZE_" + std::to_string(n)))) {
                playSound(kSoundButton);
                chooseFriendSize(n);
            }
        }
        return;
    }

    // Between the logo (48 units) and BACK (45 from the bottom): on a low
    // landscape screen it covered the logo and left the board's last row
    // showing below; there it takes the height between them and its rows
    // close up (k).
    const float top = std::max((48 + 4) * u, H / 2 - 210 * u);
    const float height = std::min(385 * u, H - 50 * u - top);
    const float k = height / (385 * u);
    Rect box(W / 2 - bw / 2, top, bw, height);
    panel(box);
    float x = box.x + 10 * u, w = box.width - 20 * u, y = box.y + 10 * u;
    auto row = [&](float offset) { return y + offset * u * k; };
    gui::Label(Rect(x, y, w, 40 * u), G::text("FRIEND_SHARE"), panelText());
    // Only a code whose room the relay has made is shown (and offered): one
    // shown earlier could be typed on another device before it names a room.
    const std::string shown = codeShown() ? friendCode : std::string();
    static std::string offered;
    if (offered != shown) {
        offered = shown;
        offerCodeToClipboard(shown);
    }
    if (!shown.empty()) gui::Label(Rect(x, row(40), w, 60 * u), shown, panelText(static_cast<int>(40 * u)));
    bool refused = OnlineState::game().room.createRefused;  // left set once the tries are used up
    // The room's size (a friend who joined has the size of that room) and
    // how many are in it.
    int size = OnlineState::game().room.maxPlayersPerRoom;
    gui::Label(Rect(x, row(100), w, 30 * u), withValue(G::text("FRIEND_ROOM_SIZE"), "{max}", std::to_string(size)),
               panelText());
    gui::Label(Rect(x, row(130), w, 35 * u),
               refused          ? G::text("ONLINE_FAILED")
               : status.empty() ? G::text("ONLINE_CONNECTING")
                                : status,
               panelText());

    y += 35 * u * k;
    gui::Label(Rect(x, row(150), w, 35 * u), G::text("FRIEND_ENTER"), panelText());
    gui::SetNextControlName("friendCode");
    codeTyped = gui::TextField(Rect(x + 20 * u, row(190), w - 40 * u, 44 * u), codeTyped, kCodeLength + 2);
    if (gui::Button(Rect(x + w / 2 - 80 * u, row(242), 160 * u, 40 * u), G::text("FRIEND_JOIN"))) {
        playSound(kSoundButton);
        joinFriend(codeTyped);
    }
    if (wrongCode) gui::Label(Rect(x, row(290), w, 40 * u), G::text("FRIEND_WRONG"), panelText());
}

void OnlineCoupling::drawMatchOverlay(LudoGameLogic&, const ScreenArea& a) {
    const float W = a.W, u = a.u;
    const RoomPicture& r = OnlineState::game().room;
    // Which colour is this player's: its plate, top right under the logo.
    int seat = seatOfPlayerId(r.myID);
    if (seat >= 0) {
        static const char* colourKeys[4] = {"COLOUR_RED", "COLOUR_BLUE", "COLOUR_YELLOW", "COLOUR_GREEN"};
        float pw = std::min(200 * u, W / 2);
        Rect plate(W - pw - 10, 52 * u, pw, 35 * u);
        static eng::TextureRef plates[4];
        if (!plates[seat]) plates[seat] = eng::Resources::loadTexture(MatchScreen::namePlatePaths[seat]);
        if (plates[seat]) gui::DrawTexture(plate, plates[seat], gui::ScaleMode::ScaleToFit);
        gui::Label(plate, withValue(G::text("ONLINE_YOU"), "{colour}", G::text(colourKeys[seat])), panelText());
    }
    // The other device does not answer: the relay is deciding whether it is gone.
    if (unansweredFor > kSilentPeerSeconds && r.players > 1) {
        std::string name;
        for (int i = 0; i < r.players && i < static_cast<int>(r.gamePlayers.size()); ++i)
            if (r.gamePlayers[i].id != r.myID) name = r.gamePlayers[i].name;
        Rect box(W / 2 - std::min(170 * u, W / 2 - 10), 95 * u, std::min(340 * u, W - 20), 50 * u);
        panel(box);
        gui::Label(box, withValue(G::text("ONLINE_PEER_SILENT"), "{name}", name), panelText());
    }
}

}  // namespace ludo
