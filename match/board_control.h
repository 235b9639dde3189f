#pragma once
// Board selection. `BoardControl` on "GameLudo" shows one of the scene's
// board models; `BoardChooser` on "Panel-BoardChooser" runs the panel that
// picks one. The choice is kept under the preference "ActiveBoard".
//
// BoardControl scene values: "boards" (names of the board models, in index
// order). By name: "changeBoard" (int).
// BoardChooser scene values: "boardControl" (object carrying BoardControl,
// default "GameLudo"), "boardChooser" (the panel object, shown while open).
// A panel object without any retained-mode UI of its own gets a panel with
// one picture button per board ("Button-Board0".."Button-Board2"), a frame
// round the active board ("Marker-ActiveBoard", placed when the panel opens)
// and a close button ("Button-Close") that calls CloseBoardChooser.
// By name: "OpenBoardChooser", "CloseBoardChooser", "ChangeBoard" (int),
// "setBoard0", "setBoard1", "setBoard2".
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/gui/key_edges.h"

namespace ludo {

constexpr const char* kActiveBoardKey = "ActiveBoard";

class BoardControl : public eng::Component {
public:
    static inline int activeBoard = 0;
    std::vector<eng::GameObject*> boards;

    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;

    // Shows board `id` and stores it. An id that names no board of the scene
    // changes nothing (warning).
    void changeBoard(int id);

private:
    std::vector<std::string> boardNames_;
};

class BoardChooser : public eng::Component {
public:
    eng::GameObject* boardControl = nullptr;
    eng::GameObject* boardChooser = nullptr;

    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    // The back key closes the open chooser as its close button does.
    void update() override;

    void OpenBoardChooser();
    void CloseBoardChooser();
    void ChangeBoard(int id);
    void setBoard0() { ChangeBoard(0); }
    void setBoard1() { ChangeBoard(1); }
    void setBoard2() { ChangeBoard(2); }

    static constexpr int kBoards = 3;

private:
    void buildPanel();
    std::string controlName_ = "GameLudo";
    std::string panelName_;
    eng::GameObject* activeMark_ = nullptr;
    eng::gui::KeyClaim backKey_{eng::Key::Escape};
};

}  // namespace ludo
