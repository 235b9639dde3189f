// `_init`'s news feed: the fetch routine, the real-time wait, the link and
// the news box on the main menu.
#include <algorithm>

#include "audio/sound_effects.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/gui/gui.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "engine/web/web_request.h"
#include "shell/init.h"

namespace ludo {
namespace gui = eng::gui;
using eng::Preferences;
using eng::Rect;

namespace {
constexpr double kStoreAfterSeconds = 20;  // later fetches of a run read the stored news
constexpr double kTimeoutSeconds = 10;
constexpr float kPollSeconds = 0.2f;
constexpr const char* kTextStyle = "ButtonTiny";
}  // namespace

eng::Routine _init::WaitForSecRealtime(float sec) {
    double end = eng::Time::realtimeSinceStartup + sec;
    while (eng::Time::realtimeSinceStartup < end) co_await eng::NextFrame{};
}

void _init::DownloadNews(bool on) { startRoutine(newsRoutine(on)); }

eng::Routine _init::newsRoutine(bool on) {
    if (!on || newsURL.empty()) {
        if (!newsURL.empty()) newsText = newsTextIfOffline;
        newsTextTargetURL.clear();
        co_return;
    }
    std::string address = newsRequestAddress(newsURL, gameID, newsPlatformCode(), launchCount);
    eng::Log::info("News request: " + address);
    if (eng::Time::realtimeSinceStartup > kStoreAfterSeconds && Preferences::hasKey("News")) {
        newsText = Preferences::getString("News");
        newsTextTargetURL = Preferences::getString("NewsLink", "");
        eng::Log::info("News taken from the store: it was downloaded once already in this run of the application");
        co_return;
    }
    newsText = NewsTexts::kLoading;
    eng::WebRequest::Handle request = eng::WebRequest::get(address, kTimeoutSeconds);
    double started = eng::Time::realtimeSinceStartup;
    while (!request->isDone() && request->error().empty() &&
           eng::Time::realtimeSinceStartup - started <= kTimeoutSeconds)
        co_await eng::WaitForRoutine{startRoutine(WaitForSecRealtime(kPollSeconds))};
    if (!request->error().empty()) eng::Log::warning("News: " + request->error());
    if (!request->isDone() || !request->error().empty()) {
        newsText = NewsTexts::kNoAnswer;
        co_return;
    }
    const std::string& body = request->text();
    if (body.size() < 2) {
        // Nothing is loading any more: the box must not say so for ever.
        eng::Log::warning("News: answer too short: \"" + body + "\"");
        newsText = NewsTexts::kFailed;
        co_return;
    }
    if (body[0] == '<') {
        eng::Log::info("Looks like an Error: " + body);
        newsText = NewsTexts::kErrorPage;
        co_return;
    }
    NewsAnswer answer = interpretNewsBody(body);
    newsText = answer.text;
    if (answer.store) {
        Preferences::setString("News", answer.text);
        Preferences::save();
    }
    if (!answer.link.empty()) {
        newsTextTargetURL = answer.link;
        Preferences::setString("NewsLink", answer.link);
        Preferences::save();
        eng::Log::info("news target url found: " + answer.link);
    }
}

void _init::OpenLink() {
    if (newsTextTargetURL.empty()) {
        eng::Log::info("OpenLink: the news has no link");
        return;
    }
    eng::openURL(newsTextTargetURL);  // refuses (with a log line) anything but http and https
}

// A panel under the main menu (beside it in landscape): a title row with
// the link's button when there is a link, and the news text cut to the
// lines that fit. The panel is only as tall as its text needs.
void _init::drawNewsBox() {
    Frame f = layout(false);
    float s = f.s;
    Rect area;  // the most the box may take
    if (isPortrait) {
        float w = std::min(f.W - 20 * s, 300 * s);
        // Below the menu's last button (STATISTICS, down to cy + 140).
        area = Rect(f.cx() - w / 2, f.cy() + 150 * s, w, std::min(110 * s, f.bottom() - f.cy() - 160 * s));
    } else {
        // Right of the board, which fills the height between the logo
        // (48 units) and the match's bottom bar (80 units), square.
        float boardHalf = (f.H - (48 + 80) * s) / 2;
        float x = f.cx() + std::max(100 * s, boardHalf + 10 * s);
        area = Rect(x, f.cy() - 100 * s, std::min(f.right() - x - 10 * s, 260 * s), 160 * s);
    }
    const float pad = 6 * s, titleH = 26 * s;
    if (area.width < 80 * s || area.height < titleH + 30 * s) return;  // no room on this screen
    float textW = area.width - 2 * pad, textMaxH = area.height - titleH - pad;

    FittedNews& fit = fittedNews_;
    if (fit.source != newsText || fit.width != textW || fit.height != textMaxH || fit.scale != s) {
        fit = {newsText, trimNewsText(newsText), textW, textMaxH, s};
        // Whole words come off the end until the text fits its lines.
        while (!fit.shown.empty() && gui::CalcHeight(fit.shown, textW, kTextStyle) > textMaxH) {
            std::size_t cut = fit.shown.find_last_of(" \n", fit.shown.size() > 3 ? fit.shown.size() - 4 : 0);
            fit.shown = cut == std::string::npos || cut == 0 ? std::string() : fit.shown.substr(0, cut) + "...";
        }
        fit.shownHeight = std::min(textMaxH, fit.shown.empty() ? 0.0f : gui::CalcHeight(fit.shown, textW, kTextStyle));
    }
    const float textH = fit.shownHeight;
    Rect box(area.x, area.y, area.width, titleH + textH + pad);
    // Twice the skin's box: the board behind must not show through the text.
    gui::Box(box);
    gui::Box(box);
    const bool link = !newsTextTargetURL.empty();
    const float buttonW = link ? 112 * s : 0;
    gui::Label(Rect(box.x + pad, box.y + 2 * s, textW - buttonW, titleH - 2 * s),
               eng::Localization::text("NEWS_TITLE", "INIT"), "Rating");
    if (!fit.shown.empty()) gui::Label(Rect(box.x + pad, box.y + titleH, textW, textH), fit.shown, kTextStyle);
    if (link && gui::Button(Rect(box.x + box.width - buttonW - pad / 2, box.y + 3 * s, buttonW, titleH - 5 * s),
                            eng::Localization::text("NEWS_MORE", "INIT"))) {
        playSound(0);
        OpenLink();
    }
}

}  // namespace ludo
