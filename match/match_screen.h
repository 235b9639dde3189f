#pragma once
// The match screen: what LudoGameLogic draws in every GUI pass (installed as
// its `screenGUI`): the logo, the choice of play mode (against the computer,
// local, online), of the computer's level and of colours, the online waiting
// screen, and during a match the bottom bar with the name of the player in
// turn, the roll button, the chat button and the last value thrown. Once
// the match is over and its last message closed, the bar offers MAIN_MENU,
// which leaves the match as the pause screen's MAIN_MENU does.
//
// Sizes are GUI units: W and H are the shell's logical screen size, u its
// `myScale`; above a physical width of 620 the GUI is drawn through the
// shell's `scaleFactor`. Texts are keys of sheet "LUDO" ("BACK" of "INIT").
// The back key (Escape going down) acts as BACK on screens 2 to 8. While the
// shell's popup is open the mode choice stays drawn but does not act.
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

#include "engine/core/math.h"

namespace ludo {

class LudoGameLogic;

// Bands along the top and bottom edges of the screen, physical pixels.
struct ScreenBands {
    float top = 0, bottom = 0;
};

struct RoomStatusView {
    int players = 0;
    int max = 0;
};

class MatchScreen {
public:
    // Picture paths (assets/GUI): the logo and the name plates by colour.
    static inline std::string logoPath = "GUI/logo";
    // The ring around the chip or colour that the keys' focus is on.
    static inline std::string focusRingPath = "GUI/FocusRing";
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

    // What this screen's fixed pictures and bars take along the edges, so
    // that the cameras keep the board and the colour choice out of them:
    // the logo above and the bottom bar below the board; the logo with the
    // choice's label above and BACK below the colours.
    static ScreenBands boardBands();
    static ScreenBands colourChoiceBands();

    // The colour of the name on plate `colour`: dark on the light (yellow)
    // plate, white on the others; at least 4.5:1 against each plate.
    static eng::Color namePlateTextColour(int colour);
};

}  // namespace ludo
