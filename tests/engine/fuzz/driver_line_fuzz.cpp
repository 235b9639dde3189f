// Fuzz entry point for the automation driver's command lines: any bytes, as
// a bot or a script might send them, against a few registered state fields.
// Every line gets exactly one line of JSON with `ok`; a refused line names
// its error and leaves the fields as they were. Any broken rule aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/fuzz_target.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/driver/driver.h"
#include "engine/driver/state_fields.h"

const char* fuzzAlphabet() {
    return "0123456789.-+e# \"{}[]:,truefalsnframeswaituntilpresssetcallprefsstate==!=brikkePos"
           "musicSliderGCPlayerStatusgameStatus";
}
std::size_t fuzzMaxInput() { return 512; }

namespace {
using nlohmann::json;

struct Fields {
    int brikkePos[16] = {};
    int status[4] = {};
    int gameStatus = 1;
    float musicSlider = 0.5f;
    bool open = false;
    std::string text;
    json snapshot() const {
        json j;
        j["pos"] = json(std::vector<int>(brikkePos, brikkePos + 16));
        j["status"] = json(std::vector<int>(status, status + 4));
        j["gameStatus"] = gameStatus;
        j["musicSlider"] = musicSlider;
        j["open"] = open;
        j["text"] = text;
        return j;
    }
};

Fields& fields() {
    static Fields f;
    return f;
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::Log::setEchoToStderr(false);
    // Frames of an hour: a `wait` or `until` at its bound is one frame.
    static eng::HeadlessBackend backend({1080, 1920}, 3600.0);
    eng::Application::get().resetRun();
    eng::Application::get().setBackend(&backend);
    Fields& f = fields();
    eng::StateFields::bindIntArray("brikkePos", f.brikkePos, 16);
    eng::StateFields::bindIntArray("GCPlayerStatus", f.status, 4);
    eng::StateFields::bindInt("gameStatus", &f.gameStatus);
    eng::StateFields::bindFloat("musicSlider", &f.musicSlider);
    eng::StateFields::bindBool("popup.open", &f.open);
    eng::StateFields::bindString("popup.text", &f.text);
}

void require(bool ok, const char* what, const std::string& line, const std::string& reply) {
    if (ok) return;
    std::fprintf(stderr, "driver fuzz: %s for line \"%s\": %s\n", what, line.c_str(), reply.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setUp();
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\n'));
    // `frames` at its bound is 216,000 frames: fine once, too slow for
    // every mutation of it.
    if (line.rfind("frames ", 0) == 0 && line.size() > 10) return 0;
    if (line.rfind("quit", 0) == 0) return 0;
    json before = fields().snapshot();
    std::string reply = eng::Driver::get().handle(line);
    require(reply.find('\n') == std::string::npos, "reply is not one line", line, reply);
    json r = json::parse(reply, nullptr, false);
    require(!r.is_discarded() && r.is_object(), "reply is not JSON", line, reply);
    require(r.contains("ok") && r["ok"].is_boolean(), "reply has no ok", line, reply);
    if (!r["ok"].get<bool>()) {
        require(r.contains("error") && r["error"].is_string(), "a refusal without its error", line, reply);
        require(fields().snapshot() == before, "a refused line changed a field", line, reply);
    }
    // A whole number written into an int field reads back from the same path
    // (no index wrapped round to another element).
    if (r["ok"].get<bool>() && line.rfind("set ", 0) == 0) {
        std::string rest = line.substr(4);
        std::string path = rest.substr(0, rest.find(' '));
        std::string value = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
        json v = json::parse(value, nullptr, false);
        bool intField =
            path.rfind("brikkePos.", 0) == 0 || path.rfind("GCPlayerStatus.", 0) == 0 || path == "gameStatus";
        if (intField && !v.is_discarded() && v.is_number_integer()) {
            std::string check = eng::Driver::get().handle("until " + path + " == " + v.dump() + " 0");
            json c = json::parse(check, nullptr, false);
            require(!c.is_discarded() && c.value("met", false), "a set value does not read back", line, check);
        }
    }
    const Fields& f = fields();
    require(f.musicSlider == f.musicSlider && f.musicSlider - f.musicSlider == 0, "a float became non-finite", line,
            reply);
    return 0;
}
