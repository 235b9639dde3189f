/*
 * Asks whether to quit and offers buttons for other games beside the question. start marks all
 * configured games as showable, and open records whom to call back, raises the panel and lays out
 * a selection of the buttons. Yes asks the application to quit, while No begins closing and
 * endCloseRequester finishes it by hiding everything and calling the recorded method. Button
 * lists, ids and showable flags share one index, which is also the number a game button sends.
 */
#include "dialogs/requester_quit_game.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"

namespace ludo {

void RequesterQuitGame::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<RequesterQuitGame> table = eng::FieldTable<RequesterQuitGame>()
        .param("enableEscapeKeyChk", &RequesterQuitGame::enableEscapeKeyChk)
        .param("requesterGO", &RequesterQuitGame::panelName_)
        .param("gameGO", &RequesterQuitGame::gameNames_, {})
        .param("GameBundleId", &RequesterQuitGame::GameBundleId, {})
        .param("storeAppPageURL", &RequesterQuitGame::storeAppPageURL);
    // clang-format on
    table.configure(*this, v);
}

void RequesterQuitGame::awake() {
    if (!claimInstance(instance)) return;
    requesterGO = findBelow(gameObject(), panelName_);
    // Without a panel of the configured name, the dialog's container takes its place.
    if (!requesterGO) requesterGO = container;
    gameGO.clear();
    // A name that is not found still adds a null entry, which keeps later buttons at the index of
    // their id.
    for (const auto& n : gameNames_) gameGO.push_back(findBelow(gameObject(), n));
    bind("open", [this](const eng::Value& v) { open(v.asTable()); });
    bind("buttonYesPressed", [this] { buttonYesPressed(); });
    bind("buttonNoPressed", [this] { buttonNoPressed(); });
    bind("closeRequester", [this] { closeRequester(); });
    bind("endCloseRequester", [this] { endCloseRequester(); });
    bind("hideGames", [this] { hideGames(); });
    bind("gameButtonPressed", [this](const eng::Value& v) { gameButtonPressed(v.asText()); });
    // k is captured by value because the handler runs long after the loop variable is gone.
    for (int k = 0; k < 4; ++k) bind("game_" + std::to_string(k), [this, k] { gameButtonPressed(std::to_string(k)); });
}

// layOutGames depends on these values: before this has run the count is 0 and no game button is
// shown.
void RequesterQuitGame::start() {
    Requester::start();
    canShowCount = static_cast<int>(GameBundleId.size());
    canShow.assign(GameBundleId.size(), true);
}

void RequesterQuitGame::update() {
    // Open, the back key is its No (the dialog controller answers it).
    if (enableEscapeKeyChk && !isOpen() && eng::Input::keyDown(eng::Key::Escape)) open({});
}

void RequesterQuitGame::open(const eng::MessageTable& params) {
    // Cleared first so that an opening without a target does not call back the object of an
    // earlier one.
    returnGO = nullptr;
    if (!params.go.empty()) {
        returnGO = eng::Scene::current().find(params.go);
        if (!returnGO) returnGO = eng::Scene::current().findAny(params.go);
    }
    returnFunc = params.func;
    // endCloseRequester switched the panel off, so a repeated opening has to switch it on again.
    if (requesterGO) requesterGO->setActive(true);
    Requester::open();
    layOutGames();
}

void RequesterQuitGame::layOutGames() {
    hideGames();
    int ids = static_cast<int>(GameBundleId.size());
    if (ids == 0) return;
    int count = canShowCount;
    // The row is centred on 0 with a step of 210: one button stands at 0, two at -105 and 105,
    // three at -210, 0 and 210. A count of four uses the row of three.
    float x = count == 2 ? -105.0f : (count <= 1 ? 0.0f : -210.0f);
    int n = count == 4 ? 3 : count;
    // The walk starts at a random game and wraps around. With four games and a start of 2 it
    // places 2, 3 and 0, and game 1 is left out.
    int c = eng::Random::range(0, ids);
    for (int k = 0; k < ids; ++k) {
        bool allowed = c < static_cast<int>(canShow.size()) && canShow[c];
        eng::GameObject* button = c < static_cast<int>(gameGO.size()) ? gameGO[c] : nullptr;
        // A game that is not allowed or has no button takes no place: x and n move on only for a
        // button that is shown.
        if (n > 0 && allowed && button) {
            button->setActive(true);
            eng::Vec3 p = button->transform().localPosition();
            button->transform().setLocalPosition({x, p.y, p.z});
            x += 210;
            --n;
        }
        c = (c + 1) % ids;
    }
}

void RequesterQuitGame::buttonYesPressed() { eng::Application::get().requestQuit(); }

void RequesterQuitGame::endCloseRequester() {
    hideGames();
    if (requesterGO) requesterGO->setActive(false);
    hidePanel();
    // The call comes last, when the dialog is already down, so the method may open it again. The
    // caller may have been destroyed in the meantime, hence the liveObject test.
    if (returnGO && !returnFunc.empty() && liveObject(returnGO)) eng::Messaging::sendTo(returnGO, returnFunc);
}

// Stops at the shorter of the two lists, so a button without an id is left alone.
void RequesterQuitGame::hideGames() {
    for (size_t k = 0; k < gameGO.size() && k < GameBundleId.size(); ++k)
        if (gameGO[k]) gameGO[k]->setActive(false);
}

void RequesterQuitGame::gameButtonPressed(const std::string& gameId) {
    int k = -1;
    try {
        size_t used = 0;
        k = std::stoi(gameId, &used);
        // stoi accepts a number followed by other text: "2x" gives 2 with one character used out
        // of two, and is refused here. Text without a number or out of range throws and also ends
        // as -1.
        if (used != gameId.size()) k = -1;
    } catch (...) {
        k = -1;
    }
    if (k < 0 || k >= static_cast<int>(GameBundleId.size())) {
        eng::Log::warning("RequesterQuitGame: no game " + gameId);
        return;
    }
    eng::openURL(storeAppPageURL + GameBundleId[k]);
}

// Sorts by x position, because the walk in layOutGames may wrap: with 2, 3 and 0 placed from left
// to right, the result is 2, 3, 0 and not the index order.
std::vector<int> RequesterQuitGame::shownGames() const {
    std::vector<std::pair<float, int>> shown;
    for (size_t k = 0; k < gameGO.size(); ++k)
        if (gameGO[k] && gameGO[k]->activeSelf()) shown.push_back({gameGO[k]->transform().localPosition().x, int(k)});
    std::sort(shown.begin(), shown.end());
    std::vector<int> out;
    for (auto& s : shown) out.push_back(s.second);
    return out;
}

}  // namespace ludo
