/*
 * Runs text commands against the game and answers each with one line of JSON. Driver::handle
 * splits off the command's name and tries the engine's table, then the commands added by the game.
 * Commands that feed Input run frames before they reply, so the game has already acted on the
 * input when the answer is sent. State queries gather the registered fields, the hooks' results
 * and engine globals into one object; the queues of sounds, opened addresses and log lines are
 * emptied only by a full `state`, not by the polling in `until`.
 */
#include "engine/driver/driver.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "engine/core/application.h"
#include "engine/core/clipboard.h"
#include "engine/core/cursor.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/driver/arguments.h"
#include "engine/driver/state_fields_json.h"

namespace eng {
namespace {

Json ok() {
    Json j;
    j["ok"] = true;
    return j;
}
// One reply line. Texts that reach a reply (typed text, a peer's chat, an
// unknown command's bytes) need not be valid UTF-8: such bytes become U+FFFD
// instead of aborting the program.
std::string replyLine(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }
std::string fail(const std::string& why) {
    Json j;
    j["ok"] = false;
    j["error"] = why;
    return replyLine(j);
}
Json vec3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
Json rectJson(const Rect& r) { return Json::array({r.x, r.y, r.width, r.height}); }

void frameInfo(Json& j) {
    j["frame"] = Time::frameCount;
    j["time"] = Time::realtimeSinceStartup;
}

// Splits off the first word; `rest` keeps everything after one separating space.
std::string firstWord(const std::string& s, std::string& rest) {
    // Only one space is taken away: `press #2 New game` gives `press` and `#2 New game`, while
    // further spaces stay in `rest`. A line that starts with a space gives an empty first word.
    size_t sp = s.find(' ');
    if (sp == std::string::npos) {
        rest.clear();
        return s;
    }
    rest = s.substr(sp + 1);
    return s.substr(0, sp);
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    std::istringstream in(s);
    in >> out;
    // Reaching the end of the text means the number used it all, so `3s` and `3 ` are refused. The
    // finite check keeps later time sums and comparisons meaningful.
    return !in.fail() && in.eof() && std::isfinite(out);
}

// An array index or a count: plain decimal digits within [min, max].
bool parseInt(const std::string& s, long& out, long min = 0, long max = INT_MAX) {
    // `out` is written only on success. The default bounds stay within an int, so the cast also
    // holds where long has 32 bits.
    long long v;
    if (!driver_args::parseInteger(s, min, max, v)) return false;
    out = static_cast<long>(v);
    return true;
}

void frame() { Application::get().runFrame(); }

// Inserts `value` into `root` at a dotted path, creating objects on the way.
void insertAt(Json& root, const std::string& path, Json value) {
    // Each pass handles one part and steps down a level. Inserting 5 at `a.b.c` into an empty
    // object gives {"a":{"b":{"c":5}}}; the last part overwrites whatever was there.
    Json* node = &root;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (dot == std::string::npos) {
            (*node)[part] = std::move(value);
            return;
        }
        Json& next = (*node)[part];
        // A new key starts as null, and an earlier field may have left a plain value here. Either
        // becomes an empty object so the next part can be keyed into it; the plain value is lost.
        if (!next.is_object()) next = Json::object();
        node = &next;
        start = dot + 1;
    }
}

// Looks up a dotted path, indexing arrays by number.
const Json* lookup(const Json& root, const std::string& path) {
    // The result points into `root`, so it is valid only while `root` lives unchanged; readState
    // copies it out before its temporary state goes away. Null means that some part was not found.
    const Json* node = &root;
    size_t start = 0;
    while (node) {
        size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (node->is_object()) {
            auto it = node->find(part);
            node = it == node->end() ? nullptr : &*it;
        } else if (node->is_array()) {
            long idx;
            // Array parts must be plain digits below the size: `buttons.0.text` passes, while
            // `buttons.-1` and `buttons.x` give null.
            if (!parseInt(part, idx) || idx < 0 || idx >= static_cast<long>(node->size())) return nullptr;
            node = &(*node)[static_cast<size_t>(idx)];
        } else {
            return nullptr;
        }
        // Stops after the last part, whether it was found or not; a part missing earlier ends the
        // loop through its condition.
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return node;
}

}  // namespace

Driver& Driver::get() {
    static Driver d;
    return d;
}

// The hooks are left as they are; the engine's own commands live in a constant table and are not
// affected.
void Driver::reset() {
    quit_ = false;
    commands_.clear();
}

// Adding a name again replaces its handler in place. A name that the engine's table also has is
// never reached, since handle searches that table first. The handler returns an error text, or an
// empty one for success.
void Driver::addCommand(const std::string& name, std::function<std::string(const std::string&)> handler) {
    for (auto& c : commands_)
        if (c.first == name) {
            c.second = std::move(handler);
            return;
        }
    commands_.emplace_back(name, std::move(handler));
}

namespace {

// Shared by the button list, single-button reads and the key focus, so they all have the same
// shape. `image` appears only when there is one, so a path to it fails for a button without a
// picture.
Json buttonJson(const DriverButton& b) {
    Json e;
    e["text"] = b.text;
    e["style"] = b.style;
    if (!b.image.empty()) e["image"] = b.image;
    e["rect"] = rectJson(b.rect);
    e["enabled"] = b.enabled;
    return e;
}

// `drain` false leaves out `sounds`, `opened` and `log` and does not touch their queues, so
// repeated reads take nothing away from the next `state` reply.
Json buildState(const DriverHooks& hooks, bool drain) {
    Json s = Json::object();
    {
        // The state's top level has a hundred-odd keys and the object's keyed
        // insert searches them one by one: the first part of each path is
        // found through an index (views into the fields' paths) instead, and
        // a new key is appended, as the keyed insert would.
        auto& entries = static_cast<Json::object_t::Container&>(s.get_ref<Json::object_t&>());
        std::unordered_map<std::string_view, size_t> top;
        const auto& fields = StateFields::all();
        top.reserve(fields.size());
        entries.reserve(fields.size());
        for (const auto& f : fields) {
            // For a field `player.pos.x` the head is `player`, looked up in the index, and
            // insertAt places the remaining `pos.x` inside that slot.
            size_t dot = f.path.find('.');
            std::string_view head(f.path.data(), dot == std::string::npos ? f.path.size() : dot);
            auto it = top.find(head);
            if (it == top.end()) {
                it = top.emplace(head, entries.size()).first;
                entries.emplace_back(std::string(head), Json());
            }
            // This reference is good only until the next append to `entries`, so it is fetched
            // anew for each field; the index holds positions rather than pointers for the same
            // reason.
            Json& slot = entries[it->second].second;
            if (dot == std::string::npos) {
                slot = f.get();
            } else {
                if (!slot.is_object()) slot = Json::object();
                insertAt(slot, f.path.substr(dot + 1), f.get());
            }
        }
    }
    // From here on keys are assigned after the fields, so a field with the same top-level name is
    // overwritten by the value set here. Without a hook the lists are still present, but empty.
    Json buttons = Json::array();
    if (hooks.buttons)
        for (const auto& b : hooks.buttons()) buttons.push_back(buttonJson(b));
    s["buttons"] = std::move(buttons);
    Json labels = Json::array();
    if (hooks.labels)
        for (const auto& l : hooks.labels()) {
            Json e;
            e["text"] = l.text;
            e["style"] = l.style;
            e["rect"] = rectJson(l.rect);
            labels.push_back(std::move(e));
        }
    s["labels"] = std::move(labels);
    if (drain) {
        Json sounds = Json::array();
        if (hooks.drainSounds)
            for (int id : hooks.drainSounds()) sounds.push_back(id);
        s["sounds"] = std::move(sounds);
    }
    if (hooks.music)
        if (auto m = hooks.music()) {
            Json mj;
            mj["playing"] = m->playing;
            mj["song"] = m->song;
            mj["volume"] = m->volume;
            s["music"] = std::move(mj);
        }
    if (drain) {
        Json opened = Json::array();
        for (const auto& url : drainOpenedURLs()) opened.push_back(url);
        s["opened"] = std::move(opened);
    }
    s["clipboard"] = Clipboard::last();
    // Without a backend the `window` key is absent, and paths into it are not found.
    if (Backend* b = Application::get().backend()) {
        WindowState w = b->windowState();
        s["window"] = Json{{"width", w.width},
                           {"height", w.height},
                           {"drawableWidth", w.drawableWidth},
                           {"drawableHeight", w.drawableHeight},
                           {"fullscreen", w.fullscreen},
                           {"maximized", w.maximized},
                           {"title", w.title},
                           {"icon", w.icon}};
    }
    s["cursor"] = PointerCursor::handWanted() ? "hand" : "arrow";
    Json focus;  // null: no key focus shown
    if (hooks.keyFocus)
        if (auto f = hooks.keyFocus()) focus = buttonJson(*f);
    s["keyFocus"] = std::move(focus);
    if (drain) {
        Json log = Json::array();
        // Taken after the field getters and the other hooks have run, so lines they log while the
        // state is built are already in this reply.
        for (const auto& e : Log::drain()) log.push_back(Json::array({logLevelName(e.level), e.text}));
        s["log"] = std::move(log);
    }
    s["frame"] = Time::frameCount;
    s["time"] = Time::realtimeSinceStartup;
    s["gameTime"] = Time::time;
    return s;
}

// The value at a dotted path of the state, building only what the path needs
// (one field's getter, or one button or label) instead of the whole state:
// `until` reads it after every frame. Paths into objects made of several
// fields, and unknown paths, are looked up in the whole state as before.
bool readState(const DriverHooks& hooks, const std::string& path, Json& out) {
    size_t dot = path.find('.');
    std::string top = path.substr(0, dot);
    std::string rest = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    // `rest` is captured by reference on purpose: the field loop below shortens it to the part
    // after the matched field before calling this. `out` stays untouched when nothing is found.
    auto within = [&](const Json& v) {
        const Json* x = rest.empty() ? &v : lookup(v, rest);
        if (x) out = *x;
        return x != nullptr;
    };
    // These are plain numbers, so a longer path such as `time.x` has nothing to find. They are
    // tested before the fields because buildState also lets them win over a field of the same
    // name.
    if (top == "frame" || top == "time" || top == "gameTime") {
        if (!rest.empty()) return false;
        out = top == "frame"  ? Json(Time::frameCount)
              : top == "time" ? Json(Time::realtimeSinceStartup)
                              : Json(Time::time);
        return true;
    }
    // Without the hook the path goes on to the whole state, where the list is an empty array.
    if ((top == "buttons" && hooks.buttons) || (top == "labels" && hooks.labels)) {
        size_t dot2 = rest.find('.');
        long idx;
        // `buttons` alone, or a part that is not an index, needs the whole list and takes the slow
        // way. For `buttons.2.rect.0` the index is 2 and the inner path is `rect.0`.
        if (rest.empty() || !parseInt(rest.substr(0, dot2), idx)) {
            const Json* v = nullptr;
            Json s = buildState(hooks, false);
            v = lookup(s, path);
            if (v) out = *v;
            return v != nullptr;
        }
        std::string inner = dot2 == std::string::npos ? std::string() : rest.substr(dot2 + 1);
        Json e;
        if (top == "buttons") {
            const auto& bs = hooks.buttons();
            if (idx < 0 || idx >= static_cast<long>(bs.size())) return false;
            e = buttonJson(bs[static_cast<size_t>(idx)]);
        } else {
            const auto& ls = hooks.labels();
            if (idx < 0 || idx >= static_cast<long>(ls.size())) return false;
            const auto& l = ls[static_cast<size_t>(idx)];
            e["text"] = l.text;
            e["style"] = l.style;
            e["rect"] = rectJson(l.rect);
        }
        const Json* x = inner.empty() ? &e : lookup(e, inner);
        if (x) out = *x;
        return x != nullptr;
    }
    // These names come from hooks or drained queues, so the field table is not asked about them.
    if (top != "buttons" && top != "labels" && top != "music" && top != "sounds" && top != "log") {
        for (const auto& f : StateFields::all()) {
            if (f.path == path) {
                out = f.get();
                return true;
            }
            // The added dot keeps a field `pos` from matching `position`. A length of 0 or more
            // marks a field that takes an index: with `player.pos` registered, `player.pos.2`
            // reads that field and looks up `2` in its value.
            if (f.length >= 0 && path.rfind(f.path + ".", 0) == 0) {
                rest = path.substr(f.path.size() + 1);
                return within(f.get());
            }
        }
    }
    Json s = buildState(hooks, false);
    const Json* v = lookup(s, path);
    // Copied before returning, because `v` points into the local state.
    if (v) out = *v;
    return v != nullptr;
}

// Takes a field's exact path, or the path of an indexed field followed by one index. `error` is
// filled whenever the result is false.
bool setField(const std::string& path, const Json& value, std::string& error) {
    for (const auto& f : StateFields::all()) {
        if (f.path == path) {
            if (!f.set) {
                error = "field is read-only: " + path;
                return false;
            }
            // The field's setter decides whether the JSON value suits it; a false result becomes
            // the error reply.
            if (!f.set(value)) {
                error = "value does not fit field " + path;
                return false;
            }
            return true;
        }
        if (path.rfind(f.path + ".", 0) == 0 && f.length >= 0) {
            long idx;
            // A tail that is not plain digits, such as `pos.x` on an indexed `pos`, ends the
            // search and is reported as an unknown field.
            if (!parseInt(path.substr(f.path.size() + 1), idx)) break;
            if (!f.setAt) {
                error = "field is read-only: " + f.path;
                return false;
            }
            if (!f.setAt(static_cast<int>(idx), value)) {
                error = "index or value does not fit field " + path;
                return false;
            }
            return true;
        }
    }
    error = "no such field: " + path;
    return false;
}

// What a command's handler gets: the command's name (several commands share
// a handler), the rest of the line, and the driver's hooks and quit flag.
struct Request {
    // These members are references to handle's locals and to the driver, so a Request must not be
    // kept after the call. Writing `quit` through a const Request still changes the driver's flag,
    // since only the reference is fixed.
    const std::string& name;
    const std::string& args;
    const DriverHooks& hooks;
    bool& quit;
};

std::string doneAfterFrames() {
    Json j = ok();
    frameInfo(j);
    return replyLine(j);
}

std::string runFrames(const Request& r) {
    long n;
    if (!parseInt(r.args, n, 0, driver_args::kMaxFrames))
        return fail("usage: frames N (a whole number from 0 to at most " + std::to_string(driver_args::kMaxFrames) +
                    ")");
    // With N of 0 no frame runs and the reply just tells the present frame and time.
    for (long i = 0; i < n; ++i) frame();
    return doneAfterFrames();
}

std::string runWait(const Request& r) {
    double secs;
    if (!parseNumber(r.args, secs) || secs < 0 || secs > driver_args::kMaxRunSeconds)
        return fail("usage: wait S (seconds from 0 to at most " +
                    std::to_string(static_cast<int>(driver_args::kMaxRunSeconds)) + ")");
    // Whole frames are run, so the wait may end a little past this moment. The small tolerance in
    // the loop avoids one extra frame when summed frame times stop a rounding error short, for
    // example at 10.4999999999 for a target of 10.5.
    double until = Time::realtimeSinceStartup + secs;
    while (Time::realtimeSinceStartup + 1e-9 < until) frame();
    return doneAfterFrames();
}

std::string runUntil(const Request& r) {
    std::istringstream in(r.args);
    std::string path, op, value, timeout, extra;
    in >> path >> op >> value >> timeout;
    // Exactly four words are accepted. Reading `extra` comes last and must fail, so a text value
    // containing a space is refused as too many words.
    if (path.empty() || (op != "==" && op != "!=") || value.empty() || timeout.empty() || (in >> extra))
        return fail("usage: until PATH OP VALUE TIMEOUT");
    double secs;
    if (!parseNumber(timeout, secs) || secs < 0 || secs > driver_args::kMaxRunSeconds)
        return fail("bad TIMEOUT (seconds from 0 to at most " +
                    std::to_string(static_cast<int>(driver_args::kMaxRunSeconds)) + ")");
    // A text needs its quotes: `"menu"` is a literal, bare `menu` is refused.
    Json want = Json::parse(value, nullptr, false);
    if (want.is_discarded()) return fail("VALUE is not a JSON literal");
    double deadline = Time::realtimeSinceStartup + secs;
    auto holds = [&] {
        Json v;
        // A path that is not found counts as not equal, so `==` waits for it to appear and `!=`
        // holds at once.
        bool eq = readState(r.hooks, path, v) && v == want;
        return op == "==" ? eq : !eq;
    };
    // Tested before any frame, so a condition that already holds costs none, and a TIMEOUT of 0
    // only looks at the present state.
    bool met = holds();
    while (!met && Time::realtimeSinceStartup + 1e-9 < deadline) {
        frame();
        met = holds();
    }
    Json j = ok();
    // Running out of time is not an error: the reply is still ok, with `met` false, and the caller
    // has to read it.
    j["met"] = met;
    frameInfo(j);
    return replyLine(j);
}

// A button answers to its text, or, without text, to its style or picture name.
bool answersTo(const DriverButton& b, const std::string& label) {
    return b.text == label || (b.text.empty() && (b.style == label || b.image == label));
}

// Pointer down and up at one point, a frame after each.
void click(Vec2 p) {
    // The move comes first so that the pointer is already at the point when the press is handled.
    // The frame in between lets the game see press and release separately.
    Input::feedPointerMove(p);
    Input::feedPointerDown(p);
    frame();
    Input::feedPointerUp(p);
    frame();
}

std::string runPress(const Request& r) {
    const std::string& rest = r.args;
    if (rest.empty()) return fail("usage: press LABEL");
    int nth = 1;
    std::string label = rest;
    // `press #2 OK` takes the second enabled match. A label that itself begins with `#` has to be
    // given with a count, as in `press #1 #label`.
    if (rest[0] == '#') {
        std::string after;
        std::string num = firstWord(rest.substr(1), after);
        long n;
        if (!parseInt(num, n, 1) || after.empty()) return fail("usage: press #N LABEL (N from 1)");
        nth = static_cast<int>(n);
        label = after;
    }
    if (!r.hooks.buttons) return fail("no GUI");
    int seen = 0;
    for (const auto& b : r.hooks.buttons()) {
        if (!b.enabled) continue;
        // The counter rises only for a match, and disabled buttons were skipped before it. With N
        // of 2 the first match makes `seen` 1 and is passed over, the second makes it 2 and is
        // clicked.
        if (!answersTo(b, label) || ++seen < nth) continue;
        click(b.rect.center());
        // The button was where the last frame drew it; one that moves (a
        // window sliding in) may be elsewhere by the press: say so
        // rather than answer ok for a click that landed nowhere.
        if (r.hooks.clicks) {
            bool reached = false;
            // Clicks are compared by label, not by place in the list, so a click on another button
            // that answers to the same label counts as reached.
            for (const auto& k : r.hooks.clicks()) reached = reached || answersTo(k, label);
            if (!reached)
                return fail("the press reached no button " + label +
                            " (it moved or was covered: a window still sliding in?)");
        }
        Json j = ok();
        Json bj;
        bj["text"] = b.text;
        bj["style"] = b.style;
        bj["rect"] = rectJson(b.rect);
        j["button"] = bj;
        return replyLine(j);
    }
    return fail("no enabled button: " + label);
}

// tap, down and move: the pointer at a screen point.
std::string runPointer(const Request& r) {
    std::istringstream in(r.args);
    std::string xs, ys, extra;
    in >> xs >> ys;
    double x, y;
    if (!parseNumber(xs, x) || !parseNumber(ys, y) || (in >> extra)) return fail("usage: " + r.name + " X Y");
    // The point goes to Input unscaled, so callers give the physical pixels that SdlInputFeeder
    // would produce, not window points.
    Vec2 p{static_cast<float>(x), static_cast<float>(y)};
    if (r.name == "move") {
        Input::feedPointerMove(p);
        frame();
    } else {
        // `down` stops after the first frame and leaves the pointer held; `tap` goes on to release
        // it in a second one.
        Input::feedPointerMove(p);
        Input::feedPointerDown(p);
        frame();
        if (r.name == "tap") {
            Input::feedPointerUp(p);
            frame();
        }
    }
    return replyLine(ok());
}

std::string runUp(const Request& r) {
    if (!r.args.empty()) return fail("usage: up");
    // Releases where the pointer last was, so `down`, some `move` commands and `up` together make
    // a drag.
    Input::feedPointerUp(Input::mousePosition());
    frame();
    return replyLine(ok());
}

std::string runTouch(const Request& r) {
    GameObject* o = Scene::current().find(r.args);
    if (!o) return fail("no active object: " + r.args);
    Vec2 p;
    // The hook turns the object into a screen point in `p`; that point is then clicked and
    // reported back.
    if (!r.hooks.locate || !r.hooks.locate(o, p)) return fail("object is not on screen: " + r.args);
    click(p);
    Json j = ok();
    j["x"] = p.x;
    j["y"] = p.y;
    return replyLine(j);
}

// key, keydown and keyup.
std::string runKey(const Request& r) {
    Key k = keyFromName(r.args);
    if (k == Key::None) return fail("unknown key: " + r.args);
    // `key` runs both halves, a frame for each. `keydown` runs only the first, so the key stays
    // held over later commands until `keyup`.
    if (r.name != "keyup") {
        Input::feedKeyDown(k);
        frame();
    }
    if (r.name != "keydown") {
        Input::feedKeyUp(k);
        frame();
    }
    return replyLine(ok());
}

std::string runType(const Request& r) {
    // The rest of the line is fed as it stands, inner spaces included, without quotes or escapes
    // being interpreted.
    Input::feedText(r.args);
    frame();
    return replyLine(ok());
}

std::string runState(const Request& r) {
    if (!r.args.empty()) return fail("usage: state");
    Json j = ok();
    // Draining means that each sound, opened address and log line is handed out once; a second
    // `state` does not repeat them.
    j["state"] = buildState(r.hooks, true);
    return replyLine(j);
}

// An object by name: the active one first, else any.
GameObject* findObject(const std::string& name) {
    GameObject* o = Scene::current().find(name);
    return o ? o : Scene::current().findAny(name);
}

std::string runObject(const Request& r) {
    GameObject* o = findObject(r.args);
    if (!o) return fail("no object: " + r.args);
    Json j = ok();
    j["active"] = o->activeInHierarchy();
    j["position"] = vec3(o->transform().position());
    j["localPosition"] = vec3(o->transform().localPosition());
    j["localScale"] = vec3(o->transform().localScale());
    j["localEulerAngles"] = vec3(o->transform().localEulerAngles());
    Color c;
    // `c` is read only after the hook has said yes; otherwise the reply has no `color` key.
    if (r.hooks.color && r.hooks.color(o, c)) j["color"] = Json::array({c.r, c.g, c.b, c.a});
    return replyLine(j);
}

std::string runPrefs(const Request& r) {
    if (!r.args.empty()) return fail("usage: prefs");
    Json p = Json::object();
    if (r.hooks.prefs) {
        // The keys come sorted and unique: appended in one pass (keying
        // into the ordered object would search it once per key).
        auto& entries = p.get_ref<Json::object_t&>();
        // The list is held locally so that its keys and texts can be moved into the reply instead
        // of copied.
        std::vector<DriverPref> prefs = r.hooks.prefs();
        entries.reserve(prefs.size());
        for (auto& e : prefs) {
            Json v;
            v["type"] = e.type;
            if (e.type == "int") v["value"] = e.i;
            else if (e.type == "float") v["value"] = e.f;
            else v["value"] = std::move(e.s);
            // The key must be greater than the last one appended. An equal key goes through the
            // keyed insert and replaces the earlier value instead of appearing twice.
            if (!entries.empty() && !(entries.back().first < e.key)) {
                p[e.key] = std::move(v);  // out of order: the searching insert
                continue;
            }
            // Calls the underlying container directly, because the ordered object's own insertion
            // would search for the key.
            entries.Container::emplace_back(std::move(e.key), std::move(v));
        }
    }
    Json j = ok();
    j["prefs"] = p;
    return replyLine(j);
}

// A `call` argument as a message value; false with `error` set when it is none.
bool messageArgument(const std::string& text, Value& arg, std::string& error) {
    // `error` must come in empty, as the result is read from it. Whole numbers are tested before
    // numbers in general, which include them: 3 becomes an int, 3.0 a float, and 3000000000 is
    // refused rather than sent as a float.
    Json a = Json::parse(text, nullptr, false);
    if (a.is_discarded()) error = "ARG is not a JSON literal";
    else if (a.is_boolean()) arg = Value(a.get<bool>());
    else if (a.is_number_integer() && driver_args::fitsInt(a)) arg = Value(a.get<int>());
    else if (a.is_number_integer()) error = "ARG is a whole number beyond an int's range";
    else if (a.is_number() && driver_args::fitsFloat(a)) arg = Value(a.get<float>());
    else if (a.is_number()) error = "ARG is a number beyond a float's range";
    else if (a.is_string()) arg = Value(a.get<std::string>());
    else if (a.is_object() && a.contains("Go") && a.contains("Func") && a["Go"].is_string() && a["Func"].is_string())
        arg = Value(MessageTable{a["Go"].get<std::string>(), a["Func"].get<std::string>()});
    else error = "ARG must be true/false, a number, a text or {\"Go\":..,\"Func\":..}";
    return error.empty();
}

std::string runCall(const Request& r) {
    std::string afterObj;
    // `call Door Open 1` splits into `Door`, `Open` and `1`. Names end at the first space, while
    // the argument keeps the rest of the line, so a JSON text may contain spaces.
    std::string obj = firstWord(r.args, afterObj);
    std::string argText;
    std::string method = firstWord(afterObj, argText);
    if (obj.empty() || method.empty()) return fail("usage: call OBJECT METHOD [ARG]");
    Value arg;
    std::string error;
    if (!argText.empty() && !messageArgument(argText, arg, error)) return fail(error);
    GameObject* o = findObject(obj);
    // When no object is found the message still goes out by name. `received` tells whether
    // anything took it; the reply is ok either way.
    bool received = o ? Messaging::sendTo(o, method, arg) : Messaging::send(obj, method, arg);
    Json j = ok();
    j["received"] = received;
    return replyLine(j);
}

std::string runSet(const Request& r) {
    std::string valueText;
    std::string path = firstWord(r.args, valueText);
    static const char* kReadOnly[] = {"buttons", "labels", "sounds", "log", "time", "frame", "gameTime", "music"};
    // Only the first part is compared, so `music.volume` is refused along with `music`. These
    // names are built for the reply and have no setter behind them.
    std::string head = path.substr(0, path.find('.'));
    for (const char* ro : kReadOnly)
        if (head == ro) return fail("field cannot be set: " + head);
    Json v = Json::parse(valueText, nullptr, false);
    if (path.empty() || v.is_discarded()) return fail("usage: set PATH VALUE");
    std::string error;
    if (!setField(path, v, error)) return fail(error);
    return replyLine(ok());
}

std::string runScreenshot(const Request& r) {
    if (r.args.empty()) return fail("usage: screenshot PATH");
    Application& app = Application::get();
    if (!app.backend()) return fail("no backend");
    std::string error;
    if (!app.backend()->screenshot(r.args, error)) return fail(error);
    return replyLine(ok());
}

// A window change as the player makes it, then frames until the window has
// taken it (a window manager answers in its own time; at most 2 s of real
// time), so the next command sees the game laid out for the new size.
std::string changeWindow(const std::function<void(Backend&)>& change,
                         const std::function<bool(const WindowState&)>& done) {
    Backend* b = Application::get().backend();
    if (!b) return fail("no backend");
    change(*b);
    // Measured on the system's steady clock, not the game's, since the window's answer does not
    // follow game time.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    do frame();
    while (!done(b->windowState()) && std::chrono::steady_clock::now() < until);
    frame();  // one more: what reads the screen size at the start of a frame has seen it too
    Json j = ok();
    // This is the size the window really has. After the two seconds run out it may differ from the
    // one asked for, and the reply is still ok, so the caller compares.
    WindowState w = b->windowState();
    j["width"] = w.width;
    j["height"] = w.height;
    return replyLine(j);
}

std::string runResize(const Request& r) {
    std::istringstream in(r.args);
    std::string ws, hs, extra;
    in >> ws >> hs;
    long w, h;
    // Both sizes have the same bounds that WindowStore::load accepts, so a window resized here can
    // be restored from its file.
    if (!parseInt(ws, w, 64, 16384) || !parseInt(hs, h, 64, 16384) || (in >> extra))
        return fail("usage: resize W H (window points, 64 to 16384)");
    return changeWindow([&](Backend& b) { b.resizeWindow(static_cast<int>(w), static_cast<int>(h)); },
                        [&](const WindowState& s) { return s.width == w && s.height == h; });
}

std::string runMaximize(const Request& r) {
    if (!r.args.empty()) return fail("usage: maximize");
    Backend* b = Application::get().backend();
    // Taken before the change so the wait can notice a new size. A missing backend only gives
    // default values here; changeWindow reports it.
    WindowState before = b ? b->windowState() : WindowState{};
    // Maximised, and (unless it already filled the screen) the size has followed.
    return changeWindow([](Backend& b) { b.maximizeWindow(); },
                        [before](const WindowState& s) {
                            return s.maximized &&
                                   (before.maximized || s.width != before.width || s.height != before.height);
                        });
}

// pause and resume: what the game hears when the app goes to and comes back from the background.
std::string runPause(const Request& r) {
    if (!r.args.empty()) return fail("usage: " + r.name);
    // No frame is run here, unlike the commands that feed input; what the game does in later
    // frames shows only once some are run.
    Application::get().sendPause(r.name == "pause");
    return replyLine(ok());
}

std::string runQuit(const Request& r) {
    // Only sets the flag, so the reply is still returned to the caller; no loop is stopped here.
    r.quit = true;
    return replyLine(ok());
}

// The engine's commands; they come before the game's (addCommand).
using Handler = std::string (*)(const Request&);
// Handlers listed under several names tell them apart through the request's `name`. A new engine
// command needs an entry here and hides a game command of the same name.
constexpr std::pair<const char*, Handler> kCommands[] = {
    {"frames", runFrames}, {"wait", runWait},    {"until", runUntil},           {"press", runPress},
    {"tap", runPointer},   {"down", runPointer}, {"move", runPointer},          {"up", runUp},
    {"touch", runTouch},   {"key", runKey},      {"keydown", runKey},           {"keyup", runKey},
    {"type", runType},     {"state", runState},  {"object", runObject},         {"prefs", runPrefs},
    {"call", runCall},     {"set", runSet},      {"screenshot", runScreenshot}, {"pause", runPause},
    {"resume", runPause},  {"quit", runQuit},    {"resize", runResize},         {"maximize", runMaximize},
};

}  // namespace

// Line ends are stripped first: `set score 5\r\n` becomes the command `set` with `score 5` as the
// rest. The first match answers, and every path returns one reply line.
std::string Driver::handle(const std::string& rawLine) {
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    std::string rest;
    std::string cmd = firstWord(line, rest);

    for (const auto& [name, run] : kCommands)
        if (cmd == name) return run(Request{cmd, rest, hooks, quit_});
    for (auto& c : commands_) {
        if (c.first != cmd) continue;
        // A game command's handler can only report failure by text; on success the reply carries
        // nothing beyond ok.
        std::string error = c.second(rest);
        if (!error.empty()) return fail(error);
        return replyLine(ok());
    }
    if (cmd.empty()) return fail("empty command");
    return fail("unknown command: " + cmd);
}

}  // namespace eng
