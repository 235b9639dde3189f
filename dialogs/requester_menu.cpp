/*
 * Shows a list of choices cut from one comma-separated string and answers with the index of the
 * chosen one. findFields builds two lists that run in parallel, items and labels, and remembers
 * the panel's starting height. Show hides all items, checks the number of parts, sizes the panel,
 * fills and activates the items it needs, and opens last. A choice or the close button then
 * answers, plays its sound and closes.
 */
#include "dialogs/requester_menu.h"

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_label.h"

namespace ludo {

// "A,,B" gives "A", "" and "B"; a trailing comma adds an empty last part, and an empty text gives
// one empty part, so the result has at least one entry.
std::vector<std::string> splitMenuText(const std::string& menuText) {
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    for (;;) {
        auto comma = menuText.find(',', from);
        parts.push_back(menuText.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return parts;
}

void RequesterMenu::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<RequesterMenu> table = eng::FieldTable<RequesterMenu>()
        .param("menuItem", &RequesterMenu::itemNames_, {})
        .param("menuItemText", &RequesterMenu::itemTextNames_, {})
        .param("Header", &RequesterMenu::headerName_)
        .param("SpaceBetweenMenuItems", &RequesterMenu::SpaceBetweenMenuItems);
    // clang-format on
    table.configure(*this, v);
}

void RequesterMenu::awake() {
    if (!claimInstance(instance)) return;
    bind("chooseMenuItem", [this](const eng::Value& v) { chooseMenuItem(v.asInt()); });
    bind("menuSelected0", [this] { menuSelected0(); });
    bind("menuSelected1", [this] { menuSelected1(); });
    bind("menuSelected2", [this] { menuSelected2(); });
    bind("menuSelected3", [this] { menuSelected3(); });
    bind("menuSelected4", [this] { menuSelected4(); });
    bind("closeButtonPressed", [this] { closeButtonPressed(); });
    bind("exit", [this] { exit(); });
    bind("hideRequester", [this] { hideRequester(); });
}

// Stores kItems entries in both lists, null where something is missing, so that index i means the
// same item in both and Show can index them without a size check.
void RequesterMenu::findFields() {
    Header = labelBelow(gameObject(), headerName_);
    menuItem.clear();
    menuItemText.clear();
    for (int i = 0; i < kItems; ++i) {
        eng::GameObject* item =
            i < static_cast<int>(itemNames_.size()) ? findBelow(gameObject(), itemNames_[i]) : nullptr;
        eng::ui::UILabel* text =
            i < static_cast<int>(itemTextNames_.size()) ? labelBelow(gameObject(), itemTextNames_[i]) : nullptr;
        if (!item || !text)
            eng::Log::error("RequesterMenu: menu item " + std::to_string(i) + " is missing in the scene");
        menuItem.push_back(item);
        menuItemText.push_back(text);
    }
    // Taken before Show enlarges the panel; a height read afterwards would already contain rows.
    if (auto* e = container ? container->getComponent<eng::ui::UIElement>() : nullptr) baseHeight_ = e->size.y;
}

void RequesterMenu::Show(const std::string& header, eng::GameObject* go, const std::string& func,
                         const std::string& menuText) {
    resolve();
    setLabel(Header, header);
    storeTarget(go, func);
    // Without this, a menu of two after a menu of four would still show the last two items.
    for (auto* item : menuItem)
        if (item) item->setActive(false);
    std::vector<std::string> parts = splitMenuText(menuText);
    // Must come before the loop below, which indexes lists of kItems entries by part number.
    if (parts.size() > kItems) {
        eng::Log::error("MenuItems are greater than 5, Max MenuItems = 5");
        return;
    }
    auto* panel = container ? container->getComponent<eng::ui::UIElement>() : nullptr;
    auto* first = menuItem.empty() || !menuItem[0] ? nullptr : menuItem[0]->getComponent<eng::ui::UIElement>();
    if (panel && first) {
        // Three parts with a first item 80 high, a spacing of 30 and a base height of 200 give 3 *
        // 110 + 200 = 530. The first item's height stands for all rows.
        float rows = static_cast<float>(parts.size()) * (first->size.y + SpaceBetweenMenuItems);
        panel->setSize({panel->size.x, rows + baseHeight_});
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (menuItem[i]) menuItem[i]->setActive(true);
        setLabel(menuItemText[i], parts[i]);
    }
    open();
}

// The menuSelected methods arrive here too. The closing check keeps a second press during the
// closing from sending another answer.
void RequesterMenu::chooseMenuItem(int selectedMenuItem) {
    if (closing()) return;
    answer(selectedMenuItem, true);
    buttonSound();
    exit();
}

void RequesterMenu::closeButtonPressed() {
    if (closing()) return;
    // Item indices start at 0, so -1 cannot be mistaken for a choice.
    answer(-1, true);
    exitSound();
    exit();
}

// Reads the active flags that Show set. Before the lists are filled, the size check makes the
// result empty.
std::vector<std::string> RequesterMenu::shownItems() const {
    std::vector<std::string> out;
    for (int i = 0; i < kItems && i < static_cast<int>(menuItem.size()); ++i)
        if (menuItem[i] && menuItem[i]->activeSelf()) out.push_back(labelText(menuItemText[i]));
    return out;
}

}  // namespace ludo
