#pragma once
// The match screen: what LudoGameLogic draws in every GUI pass (installed as
// its `screenGUI`): the logo, the choice of play mode (against the computer,
// local, online), of the computer's level and of colours, the online waiting
// screen, and during a match the bottom bar with the name of the player in
// turn, the roll button, the chat button and the last value thrown.
//
// Sizes are GUI units: W and H are the shell's logical screen size, u its
// `myScale`; above a physical width of 620 the GUI is drawn through the
// shell's `scaleFactor`. Texts are keys of sheet "LUDO" ("BACK" of "INIT").
// The back key (Escape going down) acts as BACK on screens 2 to 8.
//
// Online (states 7 and 8): PLAYONLINE (any open room) and PLAYFRIEND (a
// room with a code for a friend) put the match into play mode 4 and state 7
// and tell the installed MatchOnline which; the online coupling takes it on
// to 8 and, once the room is full, to 10. The waiting screen is drawn by the
// installed MatchOnline (drawRoomScreen, with the room's status read through
// `roomStatus`, which online play installs), as is what room play shows over
// a running match (drawMatchOverlay); BACK leaves the room through it and
// returns to the mode choice.
#include <functional>
#include <optional>
#include <string>

namespace ludo {

class LudoGameLogic;

struct RoomStatusView {
    int players = 0;
    int max = 0;
};

class MatchScreen {
public:
    // Picture paths (assets/GUI): the logo and the name plates by colour.
    static inline std::string logoPath = "GUI/logo";
    static inline std::string namePlatePaths[4] = {"GUI/NamePlateRed", "GUI/NamePlateBlue", "GUI/NamePlateYellow",
                                                   "GUI/NamePlateGreen"};
    // The room's picture for the waiting screen; empty: no status line.
    static inline std::function<std::optional<RoomStatusView>()> roomStatus;

    // Makes LudoGameLogic draw this screen.
    static void install();
    // Pictures are loaded again in a fresh run (the installed hooks stay).
    static void resetState();
    // One GUI pass.
    static void draw(LudoGameLogic& game);

    // "{players}" and "{max}" replaced in the status text.
    static std::string roomStatusText(const std::string& pattern, int players, int max);
    // The value label: all dice joined by "+"; empty unless it reads as a
    // number above 0.
    static std::string valueLabel();
};

}  // namespace ludo
