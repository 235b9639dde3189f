/*
 * Keeps the chosen board and runs the panel that picks it. A choice goes from a panel button
 * through BoardChooser::ChangeBoard, which sends "changeBoard" to the object found as
 * boardControl; BoardControl then checks the index, stores it and switches the models. Both
 * classes use the class-wide activeBoard, which the chooser reads to place its frame. The awake()
 * methods bind the names, and the start() methods look up the scene objects that later calls rely
 * on.
 */
#include "match/board_control.h"

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"
#include "engine/res/resources.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_panel.h"
#include "match/match_settings.h"

namespace ludo {

void BoardControl::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<BoardControl> table = eng::FieldTable<BoardControl>()
        .param("boards", &BoardControl::boardNames_, {});
    // clang-format on
    table.configure(*this, v);
}

void BoardControl::awake() {
    // The spelling must match the literal sent by BoardChooser::ChangeBoard; the chooser's own
    // binding has a capital C.
    bind("changeBoard", [this](const eng::Value& v) { changeBoard(v.asInt()); });
}

void BoardControl::start() {
    boards.clear();
    // A name that is not found leaves no null entry behind, so changeBoard() can use the pointers
    // unchecked.
    for (const auto& n : boardNames_) {
        if (eng::GameObject* b = eng::Scene::current().findAny(n)) boards.push_back(b);
        else eng::Log::error("BoardControl: no board named " + n);
    }
    // With nothing stored, the models stay as the scene set them and nothing is written.
    if (!eng::Preferences::hasKey(kActiveBoardKey)) return;
    int stored = eng::Preferences::getInt(kActiveBoardKey);
    // An empty list sets no upper limit: a stored 5 is kept when there are no boards, but replaced
    // by 0 when there are three.
    bool valid = stored >= 0 && (boards.empty() || stored < static_cast<int>(boards.size()));
    if (!valid) {
        eng::Log::warning("Stored ActiveBoard " + std::to_string(stored) + " is not a board; showing board 0");
        stored = 0;
    }
    changeBoard(stored);
}

void BoardControl::changeBoard(int id) {
    if (id < 0 || (!boards.empty() && id >= static_cast<int>(boards.size()))) {
        eng::Log::warning("changeBoard: no board " + std::to_string(id));
        return;
    }
    activeBoard = id;
    // Stored before the test for an empty list, so the choice is kept even in a scene without
    // board models.
    eng::Preferences::setInt(kActiveBoardKey, activeBoard);
    eng::Preferences::save();
    if (boards.empty()) return;
    // Hiding comes first: if id is already the active board, the reverse order would leave it
    // hidden.
    for (auto* b : boards) b->setActive(false);
    boards[activeBoard]->setActive(true);
}

void BoardChooser::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<BoardChooser> table = eng::FieldTable<BoardChooser>()
        .param("boardControl", &BoardChooser::controlName_)
        .param("boardChooser", &BoardChooser::panelName_, "");
    // clang-format on
    table.configure(*this, v);
}

void BoardChooser::awake() {
    bind("OpenBoardChooser", [this] { OpenBoardChooser(); });
    bind("CloseBoardChooser", [this] { CloseBoardChooser(); });
    bind("ChangeBoard", [this](const eng::Value& v) { ChangeBoard(v.asInt()); });
    bind("setBoard0", [this] { setBoard0(); });
    bind("setBoard1", [this] { setBoard1(); });
    bind("setBoard2", [this] { setBoard2(); });
}

void BoardChooser::start() {
    boardControl = eng::Scene::current().findAny(controlName_);
    boardChooser = panelName_.empty() ? nullptr : eng::Scene::current().findAny(panelName_);
    // A panel that already has a UI element keeps its own layout, and activeMark_ then stays null.
    if (boardChooser && !boardChooser->getComponentInChildren<eng::ui::UIElement>()) buildPanel();
}

// A panel object that the scene left empty would open as nothing at all,
// with the settings screen hidden behind it and no way back: it gets a dark
// panel with one button per board, showing that board's picture, a frame
// round the active board and a close button in its top-right corner.
void BoardChooser::buildPanel() {
    auto* panel = boardChooser->addComponent<eng::ui::UIPanel>();
    panel->size = {580, 270};
    panel->color = eng::Color(0.1f, 0.1f, 0.1f, 0.95f);
    // Drawn before the boards, so it shows as a frame round the active one.
    eng::GameObject* frame = eng::Scene::current().create("Marker-ActiveBoard", boardChooser);
    auto* mark = frame->addComponent<eng::ui::UIPanel>();
    mark->size = {184, 184};
    mark->color = eng::Color(1.0f, 0.82f, 0.2f, 1);
    mark->raycastTarget = false;
    activeMark_ = frame;
    eng::GameObject* close = eng::Scene::current().create("Button-Close", boardChooser);
    // Half the panel is 290 by 135, so the centre is (260, 105) and the 48-wide button ends 6
    // short of both edges.
    close->transform().setLocalPosition({290 - 30, 135 - 30, 0});
    auto* x = close->addComponent<eng::ui::UIButton>();
    x->size = {48, 48};
    x->image = eng::Resources::loadTexture("GUI/GUI_Images_200p/xbutton");
    x->onClicked = [this] { CloseBoardChooser(); };
    for (int id = 0; id < kBoards; ++id) {
        std::string name = "Button-Board" + std::to_string(id);
        eng::GameObject* obj = eng::Scene::current().create(name, boardChooser);
        // Centres at x = -185, 0 and 185 leave 15 between the 170-wide buttons, and the 184-wide
        // frame reaches 7 beyond its button. OpenBoardChooser() repeats this formula, so both must
        // change together.
        obj->transform().setLocalPosition({185.0f * static_cast<float>(id - 1), -15, 0});
        auto* button = obj->addComponent<eng::ui::UIButton>();
        button->size = {170, 170};
        button->image = eng::Resources::loadTexture("GUI/Board" + std::to_string(id));
        // id is captured by value because the click comes after the loop has ended.
        button->onClicked = [this, id] { ChangeBoard(id); };
    }
}

void BoardChooser::update() {
    if (backKey_.take(boardChooser && boardChooser->activeSelf())) CloseBoardChooser();
}

void BoardChooser::OpenBoardChooser() {
    if (activeMark_) {
        // BoardControl's limit is the scene's own list, so its index may lie beyond the three
        // buttons; the frame then goes to button 0. Index 2 gives x = 185.
        int id = BoardControl::activeBoard >= 0 && BoardControl::activeBoard < kBoards ? BoardControl::activeBoard : 0;
        activeMark_->transform().setLocalPosition({185.0f * static_cast<float>(id - 1), -15, 0});
    }
    if (boardChooser) boardChooser->setActive(true);
    MatchSettings::setPanelUp(true);
}

void BoardChooser::CloseBoardChooser() {
    if (boardChooser) boardChooser->setActive(false);
    MatchSettings::setPanelUp(false);
}

void BoardChooser::ChangeBoard(int id) {
    // Picking the active board sends nothing, so nothing is stored again, but the panel still
    // closes.
    if (id != BoardControl::activeBoard && boardControl) eng::Messaging::sendTo(boardControl, "changeBoard", id);
    CloseBoardChooser();
}

}  // namespace ludo
