/*
 * Runs the consent screen: it finds the scene objects by configured names, fills in their texts,
 * switches between panels and answers whoever opened it. A call to showGDPRPanel hides the game's
 * objects, sends the pause call and opens the first panel; exit undoes this and sends the answer.
 * Opening may happen before start, so both go through resolve, which does its lookups once. While
 * the screen is open, update follows changes of language and screen size. The switches write their
 * preferences at once, independently of closing.
 */
#include "ads/gdpr_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/application.h"
#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/params.h"
#include "engine/core/scene.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_panel.h"

namespace ludo {
namespace {
GDPR_Controller* g_instance = nullptr;

// Indexes both kRefKeys and names_. A new entry needs its key at the same position in kRefKeys and
// room in names_, which has a fixed size of 11.
enum Ref {
    kPanelNew,
    kStartPanel,
    kLearnPanel,
    kSharingPanel,
    kStartButton,
    kNameLabel,
    kLearnHeader,
    kAdToggle,
    kAnalyticsToggle,
    kAcceptToggle,
    kPauseGo,
    kRefCount
};
const char* kRefKeys[kRefCount] = {"gdprPanelNew",        "startPanel",          "leanMorePanel",
                                   "settingSharingPanel", "startButton",         "gameNameLabel",
                                   "learnHeader",         "advertisementToggle", "supportAndAnalyticsToggle",
                                   "acceptToggle",        "pauseGameGO"};

eng::GameObject* findObject(const std::string& name) {
    return name.empty() ? nullptr : eng::Scene::current().findAny(name);
}
// Gives null both for a missing object and for an object without the component, so users of the
// result test one pointer.
template <class T>
T* findComponent(const std::string& name) {
    eng::GameObject* o = findObject(name);
    return o ? o->getComponent<T>() : nullptr;
}

// Accepts null, so a scene may leave out a panel without every caller checking for it.
void setActive(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// The panel's card (its first child with a UI element) fits the screen.
void fitCard(eng::GameObject* panel) {
    if (!panel) return;
    for (auto* ch : panel->transform().children()) {
        auto* card = ch->gameObject()->getComponent<eng::ui::UIElement>();
        // Stretched elements have no fixed design size to fit, so the search goes on to the next
        // child.
        if (!card || card->stretch) continue;
        float refW = eng::ui::UIElement::referenceWidth();
        float canvas = eng::ui::UIElement::canvasScale();
        // Screen height in the same reference units as the card. Without a usable canvas scale the
        // card's own height stands in, which avoids a division by zero.
        float refH = canvas > 0 ? static_cast<float>(eng::Screen::height()) / canvas : card->size.y;
        // Leaves 8 units free on each side and never enlarges. If the width fits, a card 600 high
        // on a reference height of 416 gets 400 / 600, about 0.67; both axes share the factor, so
        // proportions stay.
        float k = std::min({1.0f, (refW - 16) / card->size.x, (refH - 16) / card->size.y});
        ch->setLocalScale({k, k, 1});
        return;
    }
}
}  // namespace

GDPR_Controller* GDPR_Controller::instance() { return g_instance; }

std::string GDPR_Controller::hexRGB(eng::Color c) {
    // Clamping keeps each channel within two digits, so six digits and the terminator fit the
    // buffer. The default colButtonEnabled (0.13, 0.55, 0.25) becomes 33, 140, 64, which is
    // 218C40.
    auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", ch(c.r), ch(c.g), ch(c.b));
    return buf;
}

std::string GDPR_Controller::markedHeader(const std::string& header, const std::string& rrggbb,
                                          const std::string& name) {
    const std::string word = "GAME";
    const std::string mark = "<color=#" + rrggbb + "FF>" + name + "</color>";
    std::string out = header;
    // The search resumes behind the inserted text. A game name that itself contains GAME would
    // otherwise be replaced again without end. The match is case-sensitive and also hits inside
    // longer words such as GAMES.
    for (size_t p = out.find(word); p != std::string::npos; p = out.find(word, p + mark.size()))
        out.replace(p, word.size(), mark);
    return out;
}

void GDPR_Controller::configure(const eng::Params& v) {
    // clang-format off
    static const eng::FieldTable<GDPR_Controller> table = eng::FieldTable<GDPR_Controller>()
        .param("gameName", &GDPR_Controller::gameName)
        .param("hideObjects", &GDPR_Controller::hideNames_, {})
        .param("pauseGameFunc", &GDPR_Controller::pauseGameFunc)
        .param("colButtonDisabled", &GDPR_Controller::colButtonDisabled)
        .param("colButtonEnabled", &GDPR_Controller::colButtonEnabled)
        .param("termsOfServiceURL", &GDPR_Controller::termsOfServiceURL)
        .param("privacyPolicyURL", &GDPR_Controller::privacyPolicyURL);
    // clang-format on
    table.configure(*this, v);
    // A key absent from the scene values keeps the name already held; a name left empty later
    // resolves to null.
    for (int i = 0; i < kRefCount; ++i) names_[i] = v.getString(kRefKeys[i], names_[i]);
}

// Binding here rather than in start lets another component's start already open the screen by
// message.
void GDPR_Controller::awake() {
    g_instance = this;
    bind("showGDPRPanel", [this](const eng::Value& v) {
        // The asking object itself, or its name (a call through the driver).
        showGDPRPanel(v.kind() == eng::Value::Kind::Text ? findObject(v.asText()) : v.asObject());
    });
    bind("tosClicked", [this] { tosClicked(); });
    bind("privacyClicked", [this] { privacyClicked(); });
    bind("acceptClicked", [this] { acceptClicked(); });
    bind("buttonStartGame", [this] { buttonStartGame(); });
    bind("buttonLeanMore", [this] { buttonLeanMore(); });
    bind("buttonPrivacySettings", [this] { buttonPrivacySettings(); });
    bind("buttonBack", [this] { buttonBack(); });
    bind("toggleAcceptGDPR", [this](const eng::Value& v) { toggleAcceptGDPR(v.asBool()); });
    bind("toggleAdvertisement", [this](const eng::Value& v) { toggleAdvertisement(v.asBool()); });
    bind("toggleSupportAndAnalytics", [this](const eng::Value& v) { toggleSupportAndAnalytics(v.asBool()); });
}

void GDPR_Controller::onDestroy() {
    // Leaves the slot alone if another instance has taken it since.
    if (g_instance == this) g_instance = nullptr;
}

// Objects and their UI components are looked up once every object of the
// scene exists (the ads controller may open the screen before it starts).
void GDPR_Controller::resolve() {
    if (resolved_) return;
    // Set even if some lookups fail: objects created or renamed later are not picked up.
    resolved_ = true;
    hideObjects.clear();
    // Names without an object are dropped, so the list holds no null pointers.
    for (const auto& n : hideNames_)
        if (auto* o = findObject(n)) hideObjects.push_back(o);
    gdprPanelNew = findObject(names_[kPanelNew]);
    startPanel = findObject(names_[kStartPanel]);
    leanMorePanel = findObject(names_[kLearnPanel]);
    settingSharingPanel = findObject(names_[kSharingPanel]);
    startButton = findComponent<eng::ui::UIButton>(names_[kStartButton]);
    gameNameLabel = findComponent<eng::ui::UILabel>(names_[kNameLabel]);
    learnHeader = findComponent<eng::ui::UILabel>(names_[kLearnHeader]);
    advertisementToggle = findComponent<eng::ui::UIToggle>(names_[kAdToggle]);
    supportAndAnalyticsToggle = findComponent<eng::ui::UIToggle>(names_[kAnalyticsToggle]);
    acceptToggle_ = findComponent<eng::ui::UIToggle>(names_[kAcceptToggle]);
    pauseGameGO = findObject(names_[kPauseGo]);
    // Walks this object and all its descendants with an explicit stack and collects each label,
    // button and toggle on an object that names a text key. Texts outside this subtree are not
    // translated.
    std::vector<eng::Transform*> todo{&gameObject()->transform()};
    while (!todo.empty()) {
        eng::Transform* t = todo.back();
        todo.pop_back();
        // Children are queued before the key test, so an object without a key does not cut off the
        // ones below it.
        for (auto* ch : t->children()) todo.push_back(ch);
        std::string key = t->gameObject()->values.getString("textKey");
        if (key.empty()) continue;
        for (const auto& c : t->gameObject()->components())
            if (dynamic_cast<eng::ui::UILabel*>(c.get()) || dynamic_cast<eng::ui::UIButton*>(c.get()) ||
                dynamic_cast<eng::ui::UIToggle*>(c.get()))
                keyed_.push_back({c.get(), key});
    }
}

// Every text of the screen in the current language; the heading's "GAME"
// becomes the coloured game name.
void GDPR_Controller::localize() {
    // Remembered so that update can notice a later change of language.
    language_ = eng::Localization::currentLanguage();
    for (const auto& k : keyed_) {
        std::string t = eng::Localization::text(k.key, kTextSheet);
        // The marking works on text fresh from the sheet, never on an already marked heading, so
        // repeated language changes do not nest colour tags. It needs learnHeader from resolve.
        if (k.ui == learnHeader) t = markedHeader(t, hexRGB(colButtonEnabled), gameName);
        if (auto* l = dynamic_cast<eng::ui::UILabel*>(k.ui)) l->text = t;
        else if (auto* b = dynamic_cast<eng::ui::UIButton*>(k.ui)) b->text = t;
        else if (auto* g = dynamic_cast<eng::ui::UIToggle*>(k.ui)) g->text = t;
    }
}

void GDPR_Controller::start() {
    // Does nothing if the screen was already opened by message; in that case the panels and open_
    // also stay as they are.
    resolve();
    const std::string rgb = hexRGB(colButtonEnabled);
    if (startButton) {
        startButton->interactable = false;
        startButton->background = colButtonDisabled;
    }
    if (gameNameLabel) {
        gameNameLabel->text = gameName;
        gameNameLabel->color = colButtonEnabled;
    }
    // Covers a heading without a text key, which localize does not touch. A heading with a key is
    // rebuilt from the sheet right after.
    if (learnHeader) learnHeader->text = markedHeader(learnHeader->text, rgb, gameName);
    localize();  // the texts of the language, the heading marked as above
    if (gameName.empty()) eng::Log::error("GDPR_Controller: You MUST set game name !!!!");
    using eng::Preferences;
    // Only a stored 1 turns the switch on; a missing key or another number leaves the default
    // false.
    if (Preferences::hasKey(kAdvertisementKey) && Preferences::getInt(kAdvertisementKey) == 1) {
        toggleStateAdvertisement = true;
        // Showing the stored choice is not a new choice: no change event.
        if (advertisementToggle) advertisementToggle->setIsOnWithoutNotify(true);
    }
    if (Preferences::hasKey(kAnalyticsKey) && Preferences::getInt(kAnalyticsKey) == 1) {
        toggleStateSupportAndAnalytics = true;
        if (supportAndAnalyticsToggle) supportAndAnalyticsToggle->setIsOnWithoutNotify(true);
    }
}

// The fit is computed again each frame while open, so a resized or rotated screen is followed. A
// closed screen costs only this test.
void GDPR_Controller::update() {
    if (!open_) return;
    if (eng::Localization::currentLanguage() != language_) localize();
    for (auto* p : {gdprPanelNew, startPanel, leanMorePanel, settingSharingPanel}) fitCard(p);
}

// The asker is kept until exit answers it. Null is allowed and means that closing sends no answer.
void GDPR_Controller::showGDPRPanel(eng::GameObject* returnGO) {
    resolve();
    GDPRAdsControllerGO = returnGO;
    showHideObjects(false);
    if (pauseGameGO && !pauseGameFunc.empty()) eng::Messaging::sendTo(pauseGameGO, pauseGameFunc, true);
    hidePanels();
    setActive(gdprPanelNew, true);
    open_ = true;
    // Runs one pass at once, so the panel has the right language and scale before its first frame.
    // It needs open_ already set, or update would return early.
    update();
}

void GDPR_Controller::exit() {
    showHideObjects(true);
    if (pauseGameGO && !pauseGameFunc.empty()) eng::Messaging::sendTo(pauseGameGO, pauseGameFunc, false);
    hidePanels();
    open_ = false;
    // Sent last, when the panels are hidden and the game is unpaused, so the receiver acts with
    // the screen closed.
    if (GDPRAdsControllerGO) eng::Messaging::sendTo(GDPRAdsControllerGO, "answerFromGDPRConsentRequester", true);
}

void GDPR_Controller::acceptClicked() { exit(); }

void GDPR_Controller::buttonStartGame() {
    exit();
    eng::Log::info("START GAME");
}

void GDPR_Controller::tosClicked() { eng::openURL(termsOfServiceURL); }
void GDPR_Controller::privacyClicked() { eng::openURL(privacyPolicyURL); }

// Panel changes hide all four and then show one, so at most one is visible whichever was open
// before.
void GDPR_Controller::buttonLeanMore() {
    hidePanels();
    setActive(leanMorePanel, true);
}

void GDPR_Controller::buttonPrivacySettings() {
    hidePanels();
    setActive(settingSharingPanel, true);
}

void GDPR_Controller::buttonBack() {
    hidePanels();
    setActive(gdprPanelNew, true);
}

// Only true touches the button. Switching back to false is recorded and logged, but the button
// stays usable.
void GDPR_Controller::toggleAcceptGDPR(bool state) {
    toggleStateBtnStart = state;
    if (state && startButton) {
        startButton->interactable = true;
        startButton->background = colButtonEnabled;
    }
    eng::Log::info(std::string("Toggle state: ") + (state ? "True" : "False"));
}

void GDPR_Controller::toggleAdvertisement(bool state) {
    toggleStateAdvertisement = state;
    eng::Preferences::setInt(kAdvertisementKey, state ? 1 : 0);
    eng::Preferences::save();
    // Without that object in the scene the choice is still stored; only the immediate consent call
    // is left out.
    if (eng::GameObject* ads = eng::Scene::current().find("AdsController"))
        eng::Messaging::sendTo(ads, "setGDPRConsent", state);
}

void GDPR_Controller::toggleSupportAndAnalytics(bool state) {
    toggleStateSupportAndAnalytics = state;
    eng::Preferences::setInt(kAnalyticsKey, state ? 1 : 0);
    eng::Preferences::save();
}

void GDPR_Controller::hidePanels() {
    for (auto* p : {startPanel, leanMorePanel, settingSharingPanel, gdprPanelNew}) setActive(p, false);
}

void GDPR_Controller::showHideObjects(bool show) {
    for (auto* o : hideObjects) setActive(o, show);
}

std::string GDPR_Controller::visiblePanel() const {
    // Tests activity in the hierarchy, so a panel under an inactive parent does not count. The
    // result is empty when none is visible.
    for (auto* p : {gdprPanelNew, leanMorePanel, settingSharingPanel, startPanel})
        if (p && p->activeInHierarchy()) return p->name();
    return "";
}

// A missing toggle reads as off, just as a missing start button below reads as disabled.
bool GDPR_Controller::acceptOn() const { return acceptToggle_ && acceptToggle_->isOn; }
bool GDPR_Controller::startEnabled() const { return startButton && startButton->interactable; }

}  // namespace ludo
