#pragma once
// RequesterTimer: a countdown dialog (object-scaled, see requester.h). The
// countdown runs on game time (it stands still while the time scale is 0)
// and shows mm:ss; at zero it answers true. `endTimer` bound to a button
// stops it early and answers false. The target is answered even when it is
// inactive, and there is no sound.
//
// Scene values: "headerText", "infoText", "timeLabel" (label names below
// the object). By name: "endTimer", "closeRequester", "endCloseRequester".
#include <string>

#include "dialogs/requester.h"

namespace ludo {

class RequesterTimer : public Requester {
public:
    static inline RequesterTimer* instance = nullptr;
    eng::ui::UILabel* headerText = nullptr;
    eng::ui::UILabel* infoText = nullptr;
    eng::ui::UILabel* timeLabel = nullptr;
    float timer = 0;
    bool timerActive = false;
    bool timerReachedGoal = false;

    RequesterTimer() : Requester(DialogStyle::ObjectScaled) {}
    void configure(const eng::Params& values) override;
    void awake() override;
    void update() override;

    void Show(const std::string& header, const std::string& info, float time);
    void Show(const std::string& header, const std::string& info, float time, eng::GameObject* go,
              const std::string& func);

    void endTimer();
    void closeRequester() { close(); }
    void endCloseRequester() { hidePanel(); }

protected:
    void backKey() override { endTimer(); }
    void releaseInstance() override {
        if (instance == this) instance = nullptr;
    }
    void findFields() override;

private:
    std::string headerName_ = "Header", infoName_ = "Info", timeName_ = "Time";
};

// The countdown's label: whole seconds as mm:ss (125.7 s: "02:05").
std::string timerLabel(float seconds);

}  // namespace ludo
