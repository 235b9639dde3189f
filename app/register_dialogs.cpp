// Registers the dialog kit: its component types, the fresh-run reset of the
// class-wide instances and the driver's `dialogs` state field.
#include <functional>
#include <string>

#include "app/registration.h"
#include "dialogs/dialog_gallery.h"
#include "dialogs/localized_label.h"
#include "dialogs/quick_message.h"
#include "dialogs/requester_controller.h"
#include "dialogs/requester_info_ok.h"
#include "dialogs/requester_input_text.h"
#include "dialogs/requester_menu.h"
#include "dialogs/requester_quit_game.h"
#include "dialogs/requester_timer.h"
#include "dialogs/requester_yn.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/driver/state_fields.h"
#include "engine/ui/ui_label.h"

namespace ludo {
namespace {
using namespace eng::StateFields;

// Only the class-wide pointers are cleared here; no dialog object is deleted. The driver getters
// below read through these same pointers, so after a reset they report hidden dialogs and no
// longer touch objects of the previous run. A new dialog kind with its own `instance` needs a line
// here too.
void resetDialogState() {
    RequesterController::resetClassState();
    RequesterInfoOK::instance = nullptr;
    RequesterYN::instance = nullptr;
    RequesterMenu::instance = nullptr;
    RequesterInputText::instance = nullptr;
    RequesterTimer::instance = nullptr;
    RequesterQuitGame::instance = nullptr;
    QuickMessage::instance = nullptr;
}

// `open` and `phase` of a kind, read through its class-wide instance.
template <class T>
void phaseFields(const std::string& kind, T* const* instance) {
    // The lambda holds the address of the class's static pointer, not its current value. The first
    // dereference therefore finds the instance of the moment, even one created long after
    // registration, and a null one reads as closed.
    addBool("dialogs." + kind + ".open",
            [instance] { return *instance && (*instance)->phase() != DialogPhase::Hidden; });
    // With no instance the phase is reported under the name of Hidden, so a dialog that is absent
    // and one that is present but hidden look the same to the driver.
    addString("dialogs." + kind + ".phase", [instance] {
        return std::string(dialogPhaseName(*instance ? (*instance)->phase() : DialogPhase::Hidden));
    });
}

// `label` runs on every read, not at registration, so a dialog created later is still found. It
// may return null, when there is no instance, and labelText is handed that null.
void text(const std::string& path, std::function<const eng::ui::UILabel*()> label) {
    addString(path, [label] { return labelText(label()); });
}

// Every getter tests its class's instance before reaching into it, so the fields can be registered
// before any scene has been loaded. The paths follow the pattern dialogs.KIND.FIELD, for example
// dialogs.RequesterYN.open.
void registerDialogFields() {
    phaseFields("RequesterInfoOK", &RequesterInfoOK::instance);
    text("dialogs.RequesterInfoOK.header",
         [] { return RequesterInfoOK::instance ? RequesterInfoOK::instance->Header : nullptr; });
    text("dialogs.RequesterInfoOK.info",
         [] { return RequesterInfoOK::instance ? RequesterInfoOK::instance->Info : nullptr; });

    phaseFields("RequesterYN", &RequesterYN::instance);
    text("dialogs.RequesterYN.header", [] { return RequesterYN::instance ? RequesterYN::instance->Header : nullptr; });
    text("dialogs.RequesterYN.info", [] { return RequesterYN::instance ? RequesterYN::instance->Info : nullptr; });

    phaseFields("RequesterMenu", &RequesterMenu::instance);
    text("dialogs.RequesterMenu.header",
         [] { return RequesterMenu::instance ? RequesterMenu::instance->Header : nullptr; });
    // With no menu instance this yields an empty list, the same as a menu that shows no items.
    addStringList("dialogs.RequesterMenu.items", [] {
        return RequesterMenu::instance ? RequesterMenu::instance->shownItems() : std::vector<std::string>{};
    });

    using IT = RequesterInputText;
    phaseFields("RequesterInputText", &IT::instance);
    text("dialogs.RequesterInputText.header", [] { return IT::instance ? IT::instance->headerText : nullptr; });
    text("dialogs.RequesterInputText.info", [] { return IT::instance ? IT::instance->infoText : nullptr; });
    // typed() is a plain string and not a label, so this field goes through addString directly and
    // has its own fallback to an empty string.
    addString("dialogs.RequesterInputText.input", [] { return IT::instance ? IT::instance->typed() : std::string(); });
    text("dialogs.RequesterInputText.charsLeft", [] { return IT::instance ? IT::instance->charsLeft : nullptr; });

    phaseFields("RequesterTimer", &RequesterTimer::instance);
    text("dialogs.RequesterTimer.header",
         [] { return RequesterTimer::instance ? RequesterTimer::instance->headerText : nullptr; });
    text("dialogs.RequesterTimer.info",
         [] { return RequesterTimer::instance ? RequesterTimer::instance->infoText : nullptr; });
    text("dialogs.RequesterTimer.time",
         [] { return RequesterTimer::instance ? RequesterTimer::instance->timeLabel : nullptr; });

    // This kind exposes only `open` and `phase`; none of its texts are readable through the
    // driver.
    phaseFields("RequesterQuitGame", &RequesterQuitGame::instance);

    phaseFields("QuickMessage", &QuickMessage::instance);
    addString("dialogs.QuickMessage.text",
              [] { return QuickMessage::instance ? QuickMessage::instance->text() : std::string(); });
}
}  // namespace

// Two parts with different lifetimes: the factory entries and the reset hook are added once per
// process, while the driver fields are added again on each call.
void registerDialogComponents() {
    static bool done = false;
    if (!done) {
        done = true;
        eng::ComponentFactory::add<RequesterController>("RequesterController");
        eng::ComponentFactory::add<RequesterInfoOK>("RequesterInfoOK");
        eng::ComponentFactory::add<RequesterYN>("RequesterYN");
        eng::ComponentFactory::add<RequesterMenu>("RequesterMenu");
        eng::ComponentFactory::add<RequesterInputText>("RequesterInputText");
        eng::ComponentFactory::add<RequesterTimer>("RequesterTimer");
        eng::ComponentFactory::add<RequesterQuitGame>("RequesterQuitGame");
        eng::ComponentFactory::add<QuickMessage>("QuickMessage");
        eng::ComponentFactory::add<LocalizedLabel>("LocalizedLabel");
        eng::ComponentFactory::add<DialogGallery>("DialogGallery");
        // Kept inside the guard so that setting the game up repeatedly does not add the same hook
        // again.
        eng::Application::get().addResetHook("dialogs", resetDialogState);
    }
    // Tests clear the driver fields between runs and then set the game up anew.
    registerDialogFields();
}

}  // namespace ludo
