#pragma once
// RequesterInfoOK: an information dialog with OK and a close button
// (panel-scaled, see requester.h). OK answers true with the button sound,
// the close button false with the exit sound.
//
// Scene values: "Info", "Header" (names of the body and title labels below
// the object). By name: "buttonOKPressed", "buttonExitPressed", "exit",
// "hideRequester", "Show" (text: the body, no answer).
#include <string>

#include "dialogs/requester.h"

namespace ludo {

class RequesterInfoOK : public Requester {
public:
    static inline RequesterInfoOK* instance = nullptr;
    eng::ui::UILabel* Info = nullptr;
    eng::ui::UILabel* Header = nullptr;

    RequesterInfoOK() : Requester(DialogStyle::PanelScaled) {}
    void configure(const eng::Params& values) override;
    void awake() override;

    // The short forms keep the title (first form) and pass no answer target.
    void Show(const std::string& info);
    void Show(const std::string& info, const std::string& header);
    void Show(const std::string& info, const std::string& header, eng::GameObject* go, const std::string& func);
    void Show(const std::string& info, const std::string& header, eng::GameObject* go, const std::string& func,
              float width, float height);

    void buttonOKPressed();
    void buttonExitPressed();
    void exit() { close(); }
    void hideRequester() { hidePanel(); }

protected:
    void backKey() override { buttonExitPressed(); }
    void releaseInstance() override {
        if (instance == this) instance = nullptr;
    }
    void findFields() override;

private:
    std::string infoName_ = "Info", headerName_ = "Header";
};

}  // namespace ludo
