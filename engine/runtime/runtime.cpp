#include "engine/runtime/runtime.h"

#include <signal.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/driver/driver.h"
#include "engine/locale/localization.h"
#include "engine/prefs/preferences.h"
#include "engine/res/resources.h"
#include "engine/runtime/systems.h"

namespace eng {
namespace Runtime {
namespace {
Options g_options;
std::unique_ptr<Backend> g_backend;
FILE* g_replies = nullptr;  // the real standard output, kept for driver replies only

// Everything any library prints to standard output would corrupt the
// driver's exchange: replies get a private copy of fd 1, and fd 1 itself
// goes to standard error.
void protectStdout() {
    int fd = dup(STDOUT_FILENO);
    if (fd < 0) return;
    g_replies = fdopen(fd, "w");
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

void reply(const std::string& line) {
    FILE* out = g_replies ? g_replies : stdout;
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

void finish() {
    Application::get().quit();
    stop();
}
}  // namespace

const Options& options() { return g_options; }

bool start(const Options& o) {
    g_options = o;
    Application& app = Application::get();
    protectStdout();
    // Under a file-size limit a write past it would raise SIGXFSZ, which
    // ends the process. Ignored, the write fails with EFBIG instead, which
    // every writer (the preferences store first of all) takes as a full disk.
    signal(SIGXFSZ, SIG_IGN);

    std::uint64_t seed =
        o.seed ? *o.seed : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::seed(seed);
    app.info.seed = seed;
    app.info.assetsPath = Resources::root();
    Log::info("Game data: " + app.info.assetsPath +
              "; player's data: " + (o.dataDir.empty() ? defaultDataDir() : o.dataDir));
    app.info.dataPath = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    app.info.systemLanguage = Localization::systemLanguageCode();
    app.info.servicesUrl = o.servicesUrl;

    std::string error;
    g_backend = Systems::makeBackend(o, error);
    if (!g_backend) {
        std::fprintf(stderr, "ludo: %s; run `ludo --headless` to play through the automation driver\n", error.c_str());
        return false;
    }
    app.setBackend(g_backend.get());

    Preferences::open(app.info.dataPath);  // it logs why when it cannot use a file
    Localization::load(Resources::root());
    std::string lang = o.lang;
    if (lang.empty())
        lang = Localization::startLanguage(Preferences::getString(Localization::lastLanguagePrefKey(), ""),
                                           app.info.systemLanguage);
    if (!Localization::setLanguage(lang)) Localization::setLanguage(Localization::kDefaultLanguage);

    Systems::startAll(o, g_backend.get());
    return true;
}

void stop() {
    // Components go before the systems they use.
    Scene::current().clear();
    Systems::stopAll();
    Preferences::close();
    Application::get().setBackend(nullptr);
    g_backend.reset();
}

int run() {
    Application& app = Application::get();
    Driver& driver = Driver::get();

    if (g_options.headless) {
        std::string line;
        while (!driver.quitRequested() && std::getline(std::cin, line)) {
            reply(driver.handle(line));
            if (app.quitting()) break;
        }
        finish();
        return 0;
    }

    if (!g_options.driver) {
        while (!app.quitting() && !g_backend->quitRequested()) app.runFrame();
        finish();
        return 0;
    }

    // A window with the driver: commands arrive on a reader thread and run
    // between frames on the main thread; frames keep running meanwhile. The
    // reader is detached (a blocked read must not hold up the quit), so what
    // it shares lives as long as the last of the two needs it.
    struct Inbox {
        std::mutex m;
        std::deque<std::string> lines;
        bool eof = false;
    };
    auto inbox = std::make_shared<Inbox>();
    std::thread([inbox] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard<std::mutex> lock(inbox->m);
            inbox->lines.push_back(line);
        }
        std::lock_guard<std::mutex> lock(inbox->m);
        inbox->eof = true;
    }).detach();
    while (!app.quitting() && !g_backend->quitRequested() && !driver.quitRequested()) {
        std::string line;
        bool have = false, ended = false;
        {
            std::lock_guard<std::mutex> lock(inbox->m);
            if (!inbox->lines.empty()) {
                line = std::move(inbox->lines.front());
                inbox->lines.pop_front();
                have = true;
            } else {
                ended = inbox->eof;
            }
        }
        if (have) reply(driver.handle(line));
        else if (ended) break;
        else app.runFrame();
    }
    finish();
    return 0;
}

}  // namespace Runtime
}  // namespace eng
