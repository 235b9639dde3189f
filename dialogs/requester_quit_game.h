#pragma once
// RequesterQuitGame: the quit-game dialog (object-scaled, see requester.h).
// Yes quits the application at once; No closes the dialog and, once it is
// closed, calls the caller's method (no argument). Up to three buttons,
// chosen from at most four configured other games and laid out 210 apart
// from a random start, open that game's store page.
//
// A repeated opening while the dialog is up first hides the game buttons
// of the earlier opening, so one set is ever shown.
//
// The back key while it is open is its No (requester_controller.h). The
// game's scene leaves "enableEscapeKeyChk" off: the dialog cannot tell which
// screen is up, and only the main menu's back key asks to quit (the shell
// opens the dialog then).
//
// Scene values: "enableEscapeKeyChk" (the back key opens the dialog),
// "requesterGO" (the panel's name below this object), "gameGO" (the game
// buttons' names, in the order of "GameBundleId"), "GameBundleId" (package
// ids), "storeAppPageURL" (address of a store page; the package id is
// appended).
// By name: "open" (table {"Go", "Func"} or nothing), "buttonYesPressed",
// "buttonNoPressed", "closeRequester", "endCloseRequester", "hideGames",
// "game_0" .. "game_3", "gameButtonPressed" (text).
#include <string>
#include <vector>

#include "dialogs/requester.h"

namespace ludo {

class RequesterQuitGame : public Requester {
public:
    static inline RequesterQuitGame* instance = nullptr;
    bool enableEscapeKeyChk = true;
    eng::GameObject* requesterGO = nullptr;
    std::vector<eng::GameObject*> gameGO;
    std::vector<std::string> GameBundleId;
    std::vector<bool> canShow;
    int canShowCount = 0;
    std::string storeAppPageURL = "https://play.google.com/store/apps/details?id=";

    RequesterQuitGame() : Requester(DialogStyle::ObjectScaled) {}
    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void update() override;

    void open(const eng::MessageTable& params);
    void buttonYesPressed();
    void buttonNoPressed() { closeRequester(); }
    void closeRequester() { close(); }
    void endCloseRequester();
    void hideGames();
    void gameButtonPressed(const std::string& gameId);

    // The game buttons shown now, in the order they stand.
    std::vector<int> shownGames() const;

protected:
    void backKey() override { buttonNoPressed(); }
    void releaseInstance() override {
        if (instance == this) instance = nullptr;
    }

private:
    void layOutGames();
    std::string panelName_ = "Panel";
    std::vector<std::string> gameNames_;
};

}  // namespace ludo
