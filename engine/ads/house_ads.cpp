/*
 * Provides the engine's built-in ads and the registry that chooses between them and a replacement
 * service. A show call stores the completion and opens a card, which stops game time and holds
 * game input. The card is then drawn and its clicks handled inside the GUI passes, while
 * afterUpdate() ends a rewarded video that has run its length. Each way of closing goes through
 * close(), which restores the time scale and calls the completion; endFrame() gives the input back
 * later. The banner shares the drawing path but appears only when no card is up.
 */
#include "engine/ads/house_ads.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/gui/internal.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "engine/res/resources.h"

namespace eng::ads {
namespace {
namespace gd = gui::detail;

// Cards are drawn above the retained-mode UI (dialogs, the consent screen).
constexpr int kCardLayer = gd::kLayerOverlay + 1;

// The house provider is owned here, while g_service is a borrowed pointer that must outlive its
// registration. g_installed is separate because service() can create the provider before install()
// adds it to the application.
std::unique_ptr<HouseAds> g_house;
bool g_installed = false;
AdsService* g_service = nullptr;

// Real time, because a card sets the time scale to 0 and its own countdown still has to advance.
double now() { return Time::realtimeSinceStartup; }

std::string text(const std::string& key) { return Localization::text(key, HouseAds::kTextSheet); }

std::string replaced(std::string s, const std::string& key, const std::string& value) {
    // The search resumes after the inserted value, so a value that itself contains the key is not
    // replaced again.
    for (size_t p = s.find(key); p != std::string::npos; p = s.find(key, p + value.size()))
        s.replace(p, key.size(), value);
    return s;
}

// Scales by the smaller ratio to keep the proportions, then centres. A 100 x 50 texture in a 200 x
// 200 box gets k = 2, becomes 200 x 100 and starts 50 below the top of the box. Without a usable
// texture the box comes back unchanged, which also avoids dividing by zero.
Rect fitted(const Rect& box, const TextureRef& tex) {
    if (!tex || !tex->valid() || tex->width <= 0 || tex->height <= 0) return box;
    float k = std::min(box.width / static_cast<float>(tex->width), box.height / static_cast<float>(tex->height));
    float w = static_cast<float>(tex->width) * k, h = static_cast<float>(tex->height) * k;
    return {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
}

gui::Style named(const char* name) {
    gui::Style s;
    s.name = name;
    return s;
}

// A label drawn and recorded for the driver.
void label(const Rect& r, const std::string& s, float size, bool bold, Color c, Anchor a = Anchor::MiddleCenter,
           bool wrap = true) {
    gd::textPhys(r, s, size, bold, a, wrap, c);
    gd::recordLabel(s, named("HouseAdLabel"), r);
}

// The "Ad" mark: one word on one line, as wide as it is in the language
// ("Werbung", "Реклама"), its right edge at `right`.
Rect markRect(float right, float top, float height, const std::string& s, float size, bool bold) {
    // Rounding up and adding 2 pixels leaves the word slightly more room than measured. With right
    // = 500 and a measured width of 30.2, the box is 33 wide and starts at 467.
    float w = std::ceil(gd::measureText(s, size, bold).x) + 2;
    return {right - w, top, w, height};
}

// A button of the cards; true when clicked in this pass.
bool button(const Rect& r, const std::string& s, float u, bool active) {
    // This flag is shared by the whole GUI, so it is put back to true below, before other controls
    // are processed.
    gui::enabled = active;
    // Runs in every pass, since the press is followed across passes; only the drawing is limited
    // to Repaint.
    auto press = gd::pressControl(r, gd::Kind::Button);
    if (gd::ctx().pass == GuiPass::Repaint) {
        Color face = !active      ? Color{0.55f, 0.57f, 0.6f, 1}
                     : press.held ? Color{0.1f, 0.35f, 0.7f, 1}
                                  : Color{0.13f, 0.44f, 0.84f, 1};
        gd::fillPhys(r, face, 8 * u);
        gd::textPhys(r, s, 18 * u, true, Anchor::MiddleCenter, false, Color::white());
        gd::recordButton(gui::Content(s), named("HouseAdButton"), r, active);
    }
    gui::enabled = true;
    if (press.clicked && active) gd::recordClick(gui::Content(s), named("HouseAdButton"), r);
    return press.clicked && active;
}

// Everything below the card is out of reach while it is up.
void blockEverything(const Rect& screen) {
    // The id is taken in every pass, but the area competes for the pointer only on PointerDown and
    // only when the pointer is over it.
    std::uint32_t id = gd::nextControlId();
    gd::registerName(id);
    if (gd::ctx().pass == GuiPass::PointerDown && gd::pointerOver(screen)) {
        gd::Candidate k;
        k.id = id;
        k.kind = gd::Kind::Window;
        k.phys = screen;
        gd::addCandidate(k);
    }
}

Rect screenRect() { return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }
}  // namespace

const char* bannerPositionName(BannerPosition p) { return p == BannerPosition::Bottom ? "BOTTOM" : "TOP"; }

// ---- service registry

AdsService& service() {
    if (g_service) return *g_service;
    if (!g_house) g_house = std::make_unique<HouseAds>();
    return *g_house;
}

void setService(AdsService* s) { g_service = s; }

// Stays null while the provider merely exists through service(); it has to be installed as well.
HouseAds* houseAds() { return g_installed ? g_house.get() : nullptr; }

void install() {
    // Reuses a provider that service() already created, so settings made before installation, such
    // as the pictures, are kept.
    if (!g_house) g_house = std::make_unique<HouseAds>();
    Application& app = Application::get();
    app.addSystem(g_house.get());
    if (!g_installed)
        app.addResetHook("engine.ads", [] {
            // Looks up the global when the hook runs instead of capturing a pointer.
            if (g_house) g_house->reset();
        });
    g_installed = true;
}

void uninstall() {
    if (g_house) {
        g_house->reset();
        Application::get().removeSystem(g_house.get());
    }
    g_installed = false;
}

// ---- consent and readiness

void HouseAds::setArt(std::vector<std::string> pictures, std::string logo) {
    pictures_ = std::move(pictures);
    logo_ = std::move(logo);
}

bool HouseAds::hasConsentRecord() const { return Preferences::hasKey(kConsentKey); }

void HouseAds::setConsent(bool granted) {
    Preferences::setInt(kConsentKey, granted ? 1 : 0);
    // Written out at once, so the choice does not depend on a later save.
    Preferences::save();
}

void HouseAds::initialize() {
    // A repeated call must not touch interstitialReadyAt_, or it would cut short the delay after
    // the last interstitial.
    if (initialized_) return;
    initialized_ = true;
    interstitialReadyAt_ = now();
}

bool HouseAds::isInterstitialReady() const {
    return initialized_ && card_ == Card::None && now() >= interstitialReadyAt_;
}

bool HouseAds::isRewardedVideoReady() const { return initialized_ && card_ == Card::None; }

void HouseAds::showInterstitial(InterstitialDone onClosed) {
    // A refused request drops its completion without calling it, so callers that depend on the
    // callback should check readiness first.
    if (!isInterstitialReady()) {
        Log::warning("House ads: no interstitial ready to show");
        return;
    }
    interstitialDone_ = std::move(onClosed);
    open(Card::Interstitial);
}

void HouseAds::showRewardedVideo(RewardedDone onDone) {
    if (!isRewardedVideoReady()) {
        Log::warning("House ads: no rewarded video ready to show");
        return;
    }
    rewardedDone_ = std::move(onDone);
    open(Card::Rewarded);
}

// Expects that no card is up, which both show methods check. Opening over another card would save
// the stopped time scale of 0 as the one to restore.
void HouseAds::open(Card card) {
    card_ = card;
    cardOpenedAt_ = now();
    // Counted before the first drawing, so shown_ is at least 1 whenever drawCard() picks a
    // picture.
    ++shown_;
    savedTimeScale_ = Time::timeScale;
    Time::timeScale = 0;
    Input::holdGameInput(true);
    // Cancels a release still pending from a card closed earlier in this frame, so input stays
    // held when a completion opens the next ad.
    releaseHold_ = false;
}

void HouseAds::close(bool completed) {
    Card was = card_;
    if (was == Card::None) return;
    card_ = Card::None;
    Time::timeScale = savedTimeScale_;
    // The game gets its input back with the next frame: the release or key
    // that closed the card is not passed on to what lies below.
    releaseHold_ = true;
    // The completion may show the next ad at once: the state is settled first.
    if (was == Card::Interstitial) {
        // Closed at 10 s, the next interstitial is ready at 11 s. A completion that asks for
        // another one at once is therefore refused, while a rewarded video can open immediately.
        interstitialReadyAt_ = now() + kReloadDelay;
        // The callback is moved out and the member cleared before the call, so a completion stored
        // by a show call inside it is not wiped afterwards.
        auto done = std::move(interstitialDone_);
        interstitialDone_ = nullptr;
        if (done) done(kAdvertiser);
    } else {
        auto done = std::move(rewardedDone_);
        rewardedDone_ = nullptr;
        if (done) done(completed, kAdvertiser);
    }
}

// Shared rule for closing from outside the drawn button. An interstitial refuses until its delay
// has passed; a rewarded video always closes, but as not completed.
bool HouseAds::pressClose() {
    if (card_ == Card::Interstitial && now() >= cardOpenedAt_ + kCloseDelay) {
        close(true);
        return true;
    }
    if (card_ == Card::Rewarded) {
        close(false);
        return true;
    }
    return false;
}

// The pictures, the logo and the stored consent preference are left alone; only the state of the
// run is cleared.
void HouseAds::reset() {
    card_ = Card::None;
    interstitialDone_ = nullptr;
    rewardedDone_ = nullptr;
    initialized_ = false;
    interstitialReadyAt_ = 0;
    bannerWanted_ = false;
    bannerPosition_ = BannerPosition::Top;
    shown_ = 0;
    savedTimeScale_ = 1;
    unitScale_ = 1;
    debug_ = false;
    releaseHold_ = false;
}

// ---- banner

void HouseAds::showBanner(BannerPosition position) {
    bannerWanted_ = true;
    bannerPosition_ = position;
}

void HouseAds::hideBanner() { bannerWanted_ = false; }

// Zero or negative scales fall back to 1, so that banner and card sizes stay positive.
void HouseAds::setUnitScale(float pixelsPerUnit) { unitScale_ = pixelsPerUnit > 0 ? pixelsPerUnit : 1; }

float HouseAds::unit() const { return unitScale_; }

Rect HouseAds::bannerArea() const {
    // A banner requested before initialize() is remembered but has an empty area, and shows up
    // once initialization happens.
    if (!bannerWanted_ || !initialized_) return {};
    float h = std::round(kBannerHeight * unit());
    float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    // At 2 pixels per unit the strip is 100 high; at the bottom of a 1920 pixel screen it starts
    // at 1820.
    return {0, bannerPosition_ == BannerPosition::Top ? 0 : H - h, W, h};
}

AdsStatus HouseAds::status() const {
    AdsStatus s;
    s.initialized = initialized_;
    s.interstitialOpen = card_ == Card::Interstitial;
    s.rewardedOpen = card_ == Card::Rewarded;
    s.banner = bannerArea().width > 0;
    s.bannerPosition = bannerPosition_;
    s.consentRecorded = hasConsentRecord();
    // The default of 0 makes a missing record read as not granted; consentRecorded tells it apart
    // from a refusal.
    s.consentGranted = Preferences::getInt(kConsentKey, 0) == 1;
    return s;
}

// ---- frame

void HouseAds::afterUpdate() {
    // The only path that completes a rewarded video with true; the close button and the back key
    // both pass false.
    if (card_ == Card::Rewarded && now() >= cardOpenedAt_ + kRewardLength) {
        Log::info("House ads: rewarded video watched to the end");
        close(true);
    }
}

void HouseAds::endFrame() {
    // Checks the card again because input must stay held if one is up by the end of the frame.
    if (releaseHold_ && card_ == Card::None) Input::holdGameInput(false);
    releaseHold_ = false;
}

void HouseAds::guiPassBegin(GuiPass pass) {
    // The back key closes a card as its close button does.
    if (pass == GuiPass::KeyUp && card_ != Card::None) {
        const InputEvent* e = gd::currentEvent();
        if (e && e->type == InputEvent::Type::KeyUp && e->key == Key::Escape) pressClose();
    }
    gd::OverlayScope scope;
    gd::ctx().layer = kCardLayer;
    if (card_ != Card::None) drawCard();
    else if (bannerArea().width > 0) drawBanner();
    // The card or banner is drawn at the start of the pass, so its records come first. These
    // counts mark where those of other controls begin, and guiPassEnd() relies on that order.
    ownButtons_ = gd::ctx().buttons.size();
    ownLabels_ = gd::ctx().labels.size();
}

void HouseAds::guiPassEnd(GuiPass pass) {
    if (pass != GuiPass::Repaint) return;
    auto& c = gd::ctx();
    // A card hides the whole screen, so everything recorded after its own entries is cut. With one
    // card button among five recorded, only the first stays.
    if (card_ != Card::None) {
        if (c.buttons.size() > ownButtons_) c.buttons.resize(ownButtons_);
        if (c.labels.size() > ownLabels_) c.labels.resize(ownLabels_);
        return;
    }
    Rect banner = bannerArea();
    if (banner.width <= 0) return;
    // The banner hides just a strip, so a control is dropped when its centre lies inside; one that
    // merely overlaps the edge stays in the record.
    auto under = [&](const Rect& r) { return banner.contains(r.center()); };
    c.buttons.erase(std::remove_if(c.buttons.begin() + static_cast<long>(std::min(ownButtons_, c.buttons.size())),
                                   c.buttons.end(), [&](const gui::RecordedButton& b) { return under(b.rect); }),
                    c.buttons.end());
    c.labels.erase(std::remove_if(c.labels.begin() + static_cast<long>(std::min(ownLabels_, c.labels.size())),
                                  c.labels.end(), [&](const gui::RecordedLabel& l) { return under(l.rect); }),
                   c.labels.end());
}

void HouseAds::drawCard() {
    const Rect screen = screenRect();
    const float u = unit();
    blockEverything(screen);
    const bool repaint = gd::ctx().pass == GuiPass::Repaint;
    if (repaint) gd::fillPhys(screen, {0.02f, 0.03f, 0.06f, 0.94f});

    // The card: as large as the screen allows, up to 420 x 620 units.
    float margin = 12 * u;
    // On a 1080 x 1920 screen at 2 pixels per unit the margin is 24, the limits are 840 x 1240,
    // and the card starts at (120, 340).
    float cw = std::min(screen.width - 2 * margin, 420 * u);
    float ch = std::min(screen.height - 2 * margin, 620 * u);
    Rect card{(screen.width - cw) / 2, (screen.height - ch) / 2, cw, ch};
    if (repaint) gd::fillPhys(card, {0.96f, 0.95f, 0.91f, 1}, 14 * u);

    const double age = now() - cardOpenedAt_;
    const Color ink{0.12f, 0.13f, 0.16f, 1};
    float pad = 12 * u;
    float y = card.y + pad;
    // Logo across the top and the "Ad" mark in its corner.
    Rect logoBox{card.x + pad, y, cw - 2 * pad, std::min(70 * u, ch * 0.14f)};
    if (repaint && !logo_.empty()) {
        TextureRef logo = Resources::loadTexture(logo_);
        gd::imagePhys(fitted(logoBox, logo), logo, Color::white());
    }
    label(markRect(card.x + cw - pad, card.y + 4 * u, 18 * u, text("HOUSE_AD_MARK"), 12 * u, true),
          text("HOUSE_AD_MARK"), 12 * u, true, {0.45f, 0.47f, 0.5f, 1}, Anchor::UpperRight, false);
    y += logoBox.height + 6 * u;

    // Reserves 120 units at the bottom: 40 for the text, 44 for the button and three paddings of
    // 12, above, between and below them. The picture gets what is left and is skipped if nothing
    // is.
    float bottomBlock = 44 * u + 40 * u + 3 * pad;  // texts and the button
    Rect pictureBox{card.x + pad, y, cw - 2 * pad, card.y + ch - bottomBlock - y};
    if (repaint && !pictures_.empty() && pictureBox.height > 0) {
        // Cycles through the list: with three pictures, cards 1, 2 and 3 use indexes 0, 1 and 2,
        // and card 4 starts again at 0.
        TextureRef pic = Resources::loadTexture(pictures_[static_cast<size_t>(shown_ - 1) % pictures_.size()]);
        gd::imagePhys(fitted(pictureBox, pic), pic, Color::white());
    }
    y = card.y + ch - bottomBlock + pad;

    Rect textRow{card.x + pad, y, cw - 2 * pad, 40 * u};
    Rect buttonRect{card.x + (cw - 180 * u) / 2, card.y + ch - pad - 44 * u, 180 * u, 44 * u};
    if (card_ == Card::Interstitial) {
        label(textRow, text("HOUSE_HEADLINE"), 18 * u, true, ink);
        bool active = age >= kCloseDelay;
        if (!active) {
            // Rounded up, so the number never shows 0 while the button is still inactive: at an
            // age of 1.2 s, 1.8 s remain and it shows 2.
            int left = static_cast<int>(std::ceil(kCloseDelay - age));
            label({buttonRect.x + buttonRect.width + 4 * u, buttonRect.y, 40 * u, buttonRect.height},
                  std::to_string(left), 16 * u, true, ink);
        }
        if (button(buttonRect, text("HOUSE_CLOSE"), u, active)) close(true);
    } else {
        // Held at 0 because the card can be drawn after its length has passed but before
        // afterUpdate() closes it.
        int left = std::max(0, static_cast<int>(std::ceil(kRewardLength - age)));
        label(textRow, replaced(text("HOUSE_REWARD_IN"), "{seconds}", std::to_string(left)), 18 * u, true, ink);
        if (button(buttonRect, text("HOUSE_CLOSE"), u, true)) close(false);
    }
}

void HouseAds::drawBanner() {
    Rect r = bannerArea();
    const float u = unit();
    // Comes before the Repaint check because presses on the banner have to be caught in the
    // PointerDown pass.
    blockEverything(r);
    if (gd::ctx().pass != GuiPass::Repaint) return;
    gd::fillPhys(r, {0.07f, 0.2f, 0.42f, 1});
    // The accent line lies on the edge facing the game: the lower edge of a top banner, the upper
    // edge of a bottom one.
    gd::fillPhys({r.x, bannerPosition_ == BannerPosition::Top ? r.y + r.height - 2 * u : r.y, r.width, 2 * u},
                 {0.98f, 0.78f, 0.2f, 1});
    float pad = 6 * u;
    Rect logoBox{r.x + pad, r.y + pad, std::min(150 * u, r.width * 0.35f), r.height - 2 * pad};
    if (!logo_.empty()) {
        TextureRef logo = Resources::loadTexture(logo_);
        gd::imagePhys(fitted(logoBox, logo), logo, Color::white());
    }
    const Rect mark = markRect(r.x + r.width - pad, r.y + 2 * u, 14 * u, text("HOUSE_AD_MARK"), 10 * u, false);
    // The mark is measured first because the text fills the gap between logo and mark, and the
    // mark's width varies with the language.
    Rect textBox{logoBox.x + logoBox.width + pad, r.y, mark.x - pad - (logoBox.x + logoBox.width + pad), r.height};
    label(textBox, text("HOUSE_BANNER"), 15 * u, true, Color::white());
    label(mark, text("HOUSE_AD_MARK"), 10 * u, false, {0.8f, 0.84f, 0.9f, 1}, Anchor::UpperRight, false);
}

}  // namespace eng::ads
