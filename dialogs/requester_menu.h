#pragma once
// RequesterMenu: a menu of up to five choices (panel-scaled, see
// requester.h). `Show` splits its text at every comma (no trimming, empty
// parts kept) into the items; choosing item i answers i, the close button
// answers -1. More than five parts are refused with an error line and open
// nothing.
//
// The panel's height is its height when the scene started plus one row
// (first item's height + SpaceBetweenMenuItems) per item, on every showing,
// so a second showing does not grow from the height the first one left.
//
// Scene values: "menuItem", "menuItemText" (five object names each, the
// items and their labels, in order), "Header", "SpaceBetweenMenuItems".
// By name: "menuSelected0" .. "menuSelected4", "chooseMenuItem" (int),
// "closeButtonPressed", "exit", "hideRequester".
#include <string>
#include <vector>

#include "dialogs/requester.h"

namespace ludo {

class RequesterMenu : public Requester {
public:
    static constexpr int kItems = 5;
    static inline RequesterMenu* instance = nullptr;
    std::vector<eng::GameObject*> menuItem;
    std::vector<eng::ui::UILabel*> menuItemText;
    eng::ui::UILabel* Header = nullptr;
    float SpaceBetweenMenuItems = 30;

    RequesterMenu() : Requester(DialogStyle::PanelScaled) {}
    void configure(const eng::Params& values) override;
    void awake() override;

    void Show(const std::string& header, eng::GameObject* go, const std::string& func, const std::string& menuText);

    void chooseMenuItem(int selectedMenuItem);
    void menuSelected0() { chooseMenuItem(0); }
    void menuSelected1() { chooseMenuItem(1); }
    void menuSelected2() { chooseMenuItem(2); }
    void menuSelected3() { chooseMenuItem(3); }
    void menuSelected4() { chooseMenuItem(4); }
    void closeButtonPressed();
    void exit() { close(); }
    void hideRequester() { hidePanel(); }

    // The labels of the items shown now, in order.
    std::vector<std::string> shownItems() const;
    float baseHeight() const { return baseHeight_; }

protected:
    void backKey() override { closeButtonPressed(); }
    void releaseInstance() override {
        if (instance == this) instance = nullptr;
    }
    void findFields() override;

private:
    std::vector<std::string> itemNames_, itemTextNames_;
    std::string headerName_ = "Header";
    float baseHeight_ = 0;
};

// The menu's split: every comma separates two parts, nothing trimmed.
std::vector<std::string> splitMenuText(const std::string& menuText);

}  // namespace ludo
