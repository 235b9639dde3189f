#pragma once
// QuickMessage: a transient banner. `Show` drops the panel in from above
// (local y 1000 to 0 in 0.6 s, "easeOutBack") with the controller's quick
// message sound and schedules `exit` after the duration in game seconds;
// `exit` slides it out below (to -1000 in 0.5 s, "easeInQuad") and
// `hideMessage` hides it. Every Show schedules its own exit and none is
// cancelled, so a second message shown 1 s after the first leaves with the
// first one's exit.
//
// Scene values: "Info" (the label's object name below this one).
// By name: "Show" (text), "exit", "hideMessage".
#include <string>

#include "dialogs/requester.h"

namespace ludo {

class QuickMessage : public eng::Component {
public:
    static inline QuickMessage* instance = nullptr;
    eng::GameObject* container = nullptr;
    eng::ui::UILabel* Info = nullptr;
    TweenRequest ht;

    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void Show(const std::string& info) { Show(info, 2); }
    void Show(const std::string& info, float duration);
    void exit();
    void hideMessage();

    DialogPhase phase() const;
    std::string text() const { return labelText(Info); }

private:
    std::string infoName_ = "Info";
    DialogPhase phase_ = DialogPhase::Hidden;
    eng::TweenId tween_ = 0;
};

}  // namespace ludo
