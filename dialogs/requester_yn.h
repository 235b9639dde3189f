#pragma once
// RequesterYN: a yes/no question (panel-scaled, see requester.h). Yes
// answers true, No false, both with the ordinary button sound. The button
// captions default to the game's texts for Yes and No.
//
// Scene values: "Info", "Header", "YesButton", "NoButton" (names of the
// labels below the object). By name: "buttonYesPressed", "buttonNoPressed",
// "exit", "hideRequester".
#include <string>

#include "dialogs/requester.h"

namespace ludo {

class RequesterYN : public Requester {
public:
    static inline RequesterYN* instance = nullptr;
    eng::ui::UILabel* Info = nullptr;
    eng::ui::UILabel* Header = nullptr;
    eng::ui::UILabel* YesButton = nullptr;
    eng::ui::UILabel* NoButton = nullptr;

    RequesterYN() : Requester(DialogStyle::PanelScaled) {}
    void configure(const eng::Params& values) override;
    void awake() override;

    void Show(const std::string& info, const std::string& header, eng::GameObject* go, const std::string& func);
    void Show(const std::string& info, const std::string& header, eng::GameObject* go, const std::string& func,
              float width, float height);
    void Show(const std::string& info, const std::string& header, eng::GameObject* go, const std::string& func,
              const std::string& yesButtonText, const std::string& noButtonText);
    void Show(const std::string& info, const std::string& header, eng::GameObject* go, const std::string& func,
              const std::string& yesButtonText, const std::string& noButtonText, float width, float height);

    void buttonYesPressed();
    void buttonNoPressed();
    void exit() { close(); }
    void hideRequester() { hidePanel(); }

protected:
    void backKey() override { buttonNoPressed(); }
    void releaseInstance() override {
        if (instance == this) instance = nullptr;
    }
    void findFields() override;

private:
    std::string infoName_ = "Info", headerName_ = "Header", yesName_ = "YesText", noName_ = "NoText";
};

}  // namespace ludo
