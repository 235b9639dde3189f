/*
 * Runs a dialog that counts down and reports once to a stored target whether the time ran out.
 * Show() fills the labels, starts the clock and opens the panel; update() then lowers the clock
 * each frame. Reaching zero, a bound button and the back key all end in endTimer(), which answers
 * and closes. timerReachedGoal carries the result between them.
 */
#include "dialogs/requester_timer.h"

#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/time.h"
#include "engine/ui/ui_label.h"

namespace ludo {

// The fraction is dropped, so the last second reads 00:00 while time is still left. Minutes are
// not split into hours: 3600 s gives "60:00".
std::string timerLabel(float seconds) {
    int t = static_cast<int>(std::floor(seconds));
    int minutes = t / 60;
    int secs = t - 60 * minutes;
    std::string out = minutes < 10 ? "0" : "";
    out += std::to_string(minutes) + ":";
    if (secs <= 9) out += "0";
    return out + std::to_string(secs);
}

void RequesterTimer::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<RequesterTimer> table = eng::FieldTable<RequesterTimer>()
        .param("headerText", &RequesterTimer::headerName_)
        .param("infoText", &RequesterTimer::infoName_)
        .param("timeLabel", &RequesterTimer::timeName_);
    // clang-format on
    table.configure(*this, v);
}

void RequesterTimer::awake() {
    if (!claimInstance(instance)) return;
    bind("endTimer", [this] { endTimer(); });
    bind("closeRequester", [this] { closeRequester(); });
    bind("endCloseRequester", [this] { endCloseRequester(); });
}

void RequesterTimer::findFields() {
    headerText = labelBelow(gameObject(), headerName_);
    infoText = labelBelow(gameObject(), infoName_);
    timeLabel = labelBelow(gameObject(), timeName_);
}

void RequesterTimer::Show(const std::string& header, const std::string& info, float time) {
    // A null target and an empty function name make endTimer() skip the message and just close.
    Show(header, info, time, nullptr, "");
}

void RequesterTimer::Show(const std::string& header, const std::string& info, float time, eng::GameObject* go,
                          const std::string& func) {
    resolve();
    timerActive = true;
    // Cleared on each opening, so an early stop answers false even if the previous countdown ran
    // out.
    timerReachedGoal = false;
    setLabel(headerText, header);
    setLabel(infoText, info);
    timer = time;
    storeTarget(go, func);
    if (container) container->setActive(true);
    open();
}

void RequesterTimer::update() {
    if (!timerActive) return;
    timer -= eng::Time::deltaTime;
    if (timer <= 0) {
        // Must be set before endTimer(), which sends this flag as the answer.
        timerReachedGoal = true;
        endTimer();
    } else {
        setLabel(timeLabel, timerLabel(timer));
    }
}

void RequesterTimer::endTimer() {
    // Once the dialog is closing, a further press neither answers again nor restarts the close.
    if (closing()) return;
    timerActive = false;
    if (returnGO && !returnFunc.empty() && liveObject(returnGO))
        eng::Messaging::sendTo(returnGO, returnFunc, timerReachedGoal);
    closeRequester();
}

}  // namespace ludo
