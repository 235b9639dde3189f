#pragma once
// DialogGallery: the debug mode's gallery of the dialog kit. The shell's
// debug button "Dialogs" opens it; each of its buttons shows one kind with
// sample texts, and the answer appears in its "Answer" label (and as a log
// line "Dialog gallery: <kind> answered <value>"), so that a person can see
// and try every dialog in the window. While it is open the shell's menus
// step aside (the shell's external-screen flag) and nothing below it takes
// the pointer.
//
// By name: "open", "close", "showInfo", "showYN", "showMenu", "showInput",
// "showTimer", "showQuickMessage", "showQuitGame", and the answers
// "infoAnswered", "ynAnswered", "menuAnswered", "inputAnswered",
// "timerAnswered", "quitClosed".
#include <string>

#include "engine/core/component.h"

namespace eng {
class GameObject;
}

namespace ludo {

class DialogGallery : public eng::Component {
public:
    eng::GameObject* panel = nullptr;
    std::string lastAnswer;

    void awake() override;
    void onDestroy() override;

    void open();
    void close();
    void showInfo();
    void showYN();
    void showMenu();
    void showInput();
    void showTimer();
    void showQuickMessage();
    void showQuitGame();

private:
    void answered(const std::string& kind, const std::string& value);
};

}  // namespace ludo
