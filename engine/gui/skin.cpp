/*
 * Turns skin files into named styles and answers the controls' lookups of them. A new skin starts
 * with the built-in looks; parse lays the file's styles over these, building a base before the
 * style that copies it. Finished styles go through set, which keeps the style map and the name
 * index in step, and find reads that index. One current skin is shared by setSkin, skinPtr and
 * skin, and StyleRef::resolve consults it for a control that brings no style object of its own.
 */
#include "engine/gui/skin.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace eng::gui {
namespace {
using Json = nlohmann::json;

// The static inside the function exists from the first call on, so the order in which files start
// up does not matter. It is handed out by reference because setSkin and skinPtr assign through it.
std::shared_ptr<Skin>& currentSkin() {
    static std::shared_ptr<Skin> s;
    return s;
}

StyleState plain(Color bg, Color text) {
    StyleState st;
    st.background = bg;
    st.textColor = text;
    return st;
}

// Overwrites the seven other states, so call it after normal is filled in and before a single
// state gets its own colour.
void copyStates(Style& s) {
    s.hover = s.active = s.focused = s.normal;
    s.onNormal = s.onHover = s.onActive = s.onFocused = s.normal;
}

// The looks used when no skin file is loaded, and for the default styles a
// file leaves out.
void addBuiltins(Skin& skin) {
    const Color white = Color::white();
    const Color dark{0.15f, 0.15f, 0.18f, 1};
    // Later styles start as copies of earlier ones: button, window and field of box, toggle of
    // label. A changed margin here therefore reaches button, window and the text fields too.
    Style box;
    box.normal = plain({0.1f, 0.1f, 0.12f, 0.7f}, white);
    copyStates(box);
    box.padding = {4, 4, 4, 4};
    box.margin = {4, 4, 4, 4};
    box.alignment = Anchor::UpperCenter;
    skin.set("box", box);

    Style button = box;
    button.normal = plain({0.25f, 0.45f, 0.85f, 1}, white);
    copyStates(button);
    button.hover.background = {0.33f, 0.53f, 0.92f, 1};
    button.active.background = {0.18f, 0.35f, 0.7f, 1};
    // Taken after active has its colour, so a button that is on looks like a pressed one.
    button.onNormal = button.active;
    button.radius = 6;
    button.alignment = Anchor::MiddleCenter;
    button.stretchWidth = true;
    skin.set("button", button);

    Style label;
    label.normal = plain(Color::clear(), white);
    copyStates(label);
    label.padding = {2, 2, 3, 3};
    label.margin = {4, 4, 4, 4};
    label.wordWrap = true;
    label.stretchWidth = true;
    skin.set("label", label);

    Style toggle = label;
    toggle.normal = plain({0.9f, 0.9f, 0.9f, 1}, white);
    copyStates(toggle);
    toggle.onNormal.background = {0.25f, 0.75f, 0.35f, 1};
    // copyStates gave the on-states the look of normal, so the green has to be passed on by hand;
    // otherwise a toggle that is on would lose it while hovered or pressed.
    toggle.onHover = toggle.onActive = toggle.onFocused = toggle.onNormal;
    toggle.checkSize = 16;
    // Left, right, top, bottom: the 22 on the left holds the 16-unit check and leaves 6 units
    // before the text.
    toggle.padding = {22, 2, 2, 2};
    toggle.alignment = Anchor::MiddleLeft;
    toggle.wordWrap = false;
    skin.set("toggle", toggle);

    Style window = box;
    window.normal = plain({0.95f, 0.95f, 0.97f, 1}, dark);
    copyStates(window);
    window.radius = 8;
    window.padding = {8, 8, 8, 8};
    window.wordWrap = true;
    skin.set("window", window);

    Style field = box;
    field.normal = plain(white, dark);
    copyStates(field);
    field.focused.background = {1, 1, 0.9f, 1};
    field.alignment = Anchor::MiddleLeft;
    field.stretchWidth = true;
    field.clipping = true;
    skin.set("textField", field);
    Style area = field;
    area.alignment = Anchor::UpperLeft;
    area.wordWrap = true;
    skin.set("textArea", area);

    Style track;
    track.normal = plain({0.6f, 0.6f, 0.65f, 1}, white);
    copyStates(track);
    track.radius = 4;
    track.margin = {4, 4, 4, 4};
    track.fixedHeight = 0;
    track.stretchWidth = true;
    skin.set("horizontalSlider", track);
    skin.set("verticalSlider", track);
    Style thumb;
    thumb.normal = plain(white, dark);
    copyStates(thumb);
    thumb.active.background = {0.85f, 0.85f, 0.9f, 1};
    thumb.radius = 4;
    thumb.fixedWidth = 20;
    skin.set("horizontalSliderThumb", thumb);
    Style vthumb = thumb;
    // The copy brought a fixed width of 20; 0 lifts it, so that only the height is fixed.
    vthumb.fixedWidth = 0;
    vthumb.fixedHeight = 20;
    skin.set("verticalSliderThumb", vthumb);

    Style bar;
    bar.normal = plain({0, 0, 0, 0.15f}, white);
    copyStates(bar);
    bar.fixedWidth = 6;
    skin.set("verticalScrollbar", bar);
    Style barThumb;
    barThumb.normal = plain({1, 1, 1, 0.5f}, white);
    copyStates(barThumb);
    barThumb.radius = 3;
    skin.set("verticalScrollbarThumb", barThumb);
    Style scroll;
    skin.set("scrollView", scroll);
}

// Takes [r, g, b], [r, g, b, a] or "#..." text; [0.2, 0.4, 0.6] gets alpha 1. A plain string gives
// false, which parseState takes as a sign that it is a picture path. An array entry that is not a
// number throws, and Skin::parse catches it.
bool parseColor(const Json& j, Color& out) {
    if (j.is_array() && j.size() >= 3) {
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
        return true;
    }
    if (!j.is_string()) return false;
    std::string s = j.get<std::string>();
    return !s.empty() && s[0] == '#' && parseHexColor(std::string_view(s).substr(1), out);
}

// One number serves all four sides; an array of four is left, right, top, bottom, as in the Edges
// constructor. Any other shape gives zero edges, not the inherited ones.
Edges parseEdges(const Json& j) {
    if (j.is_number()) {
        float v = j.get<float>();
        return {v, v, v, v};
    }
    if (j.is_array() && j.size() == 4)
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    return {};
}

Anchor parseAnchor(const std::string& s) {
    if (auto anchor = anchorFromName(s, AnchorSpelling::Capitalized)) return *anchor;
    Log::warning("Unknown text alignment in skin: " + s);
    return Anchor::UpperLeft;
}

// An unknown word gives ImageLeft without a warning, unlike parseAnchor.
ImagePosition parseImagePosition(const std::string& s) {
    if (s == "ImageAbove") return ImagePosition::ImageAbove;
    if (s == "ImageOnly") return ImagePosition::ImageOnly;
    if (s == "TextOnly") return ImagePosition::TextOnly;
    return ImagePosition::ImageLeft;
}

// Changes only what j names, so st must already hold the look to start from. A value that is not
// an object leaves it as it was.
void parseState(const Json& j, StyleState& st, const std::string& where) {
    if (!j.is_object()) return;
    if (j.contains("background")) {
        const Json& b = j["background"];
        Color c;
        if (parseColor(b, c)) {
            st.background = c;
            // An inherited picture would otherwise stay in place and hide the new colour, which is
            // used only when there is no picture.
            st.image.reset();
        } else if (b.is_string()) {
            st.image = Resources::loadTexture(b.get<std::string>());
            if (!st.image) Log::warning("Skin picture missing for " + where + ": " + b.get<std::string>());
        }
    }
    // Sets the colour without dropping the picture, so it serves as the fallback when the picture
    // is missing.
    if (j.contains("backgroundColor")) parseColor(j["backgroundColor"], st.background);
    if (j.contains("textColor")) parseColor(j["textColor"], st.textColor);
}

// Reads j over what s already holds (a built-in look or a copied base), so a key left out keeps
// its inherited value. s.name must be set before, as the warnings quote it.
void parseStyle(const Json& j, Style& s) {
    static const char* stateNames[] = {"normal",   "hover",   "active",   "focused",
                                       "onNormal", "onHover", "onActive", "onFocused"};
    // Same order as stateNames: 0 to 3 are the off-states, 4 is onNormal, 5 to 7 the other
    // on-states. The loops below rely on these positions.
    StyleState* states[] = {&s.normal,   &s.hover,   &s.active,   &s.focused,
                            &s.onNormal, &s.onHover, &s.onActive, &s.onFocused};
    // Left-out states copy normal (the on-states copy onNormal).
    if (j.contains("normal")) {
        parseState(j["normal"], s.normal, s.name);
        // States 5 to 7 are skipped when the file has onNormal, since the next block fills them
        // from that. Without a normal in the file, this copying does not happen and the inherited
        // states stay.
        for (int i = 1; i < 8; ++i)
            if (!j.contains(stateNames[i]) && !(i > 4 && j.contains("onNormal"))) *states[i] = s.normal;
    }
    if (j.contains("onNormal")) {
        parseState(j["onNormal"], s.onNormal, s.name);
        for (int i = 5; i < 8; ++i)
            if (!j.contains(stateNames[i])) *states[i] = s.onNormal;
    }
    // A named state starts from its finished normal or onNormal, not from the inherited state: a
    // hover with only a textColor keeps the background of normal. This has to run after both of
    // those are read; onNormal (4) is already done.
    for (int i = 1; i < 8; ++i)
        if (i != 4 && j.contains(stateNames[i])) {
            *states[i] = i < 4 ? s.normal : s.onNormal;
            parseState(j[stateNames[i]], *states[i], s.name);
        }
    if (j.contains("border")) s.border = parseEdges(j["border"]);
    if (j.contains("padding")) s.padding = parseEdges(j["padding"]);
    if (j.contains("margin")) s.margin = parseEdges(j["margin"]);
    // value() returns the second argument when the key is absent, and throws when the key holds
    // the wrong type.
    s.radius = j.value("radius", s.radius);
    s.fontSize = j.value("fontSize", s.fontSize);
    s.bold = j.value("bold", s.bold);
    if (j.contains("alignment")) s.alignment = parseAnchor(j["alignment"].get<std::string>());
    s.wordWrap = j.value("wordWrap", s.wordWrap);
    s.clipping = j.value("clipping", s.clipping);
    if (j.contains("imagePosition")) s.imagePosition = parseImagePosition(j["imagePosition"].get<std::string>());
    s.fixedWidth = j.value("fixedWidth", s.fixedWidth);
    s.fixedHeight = j.value("fixedHeight", s.fixedHeight);
    s.stretchWidth = j.value("stretchWidth", s.stretchWidth);
    s.stretchHeight = j.value("stretchHeight", s.stretchHeight);
    s.checkSize = j.value("checkSize", s.checkSize);
    if (j.contains("contentOffset") && j["contentOffset"].is_array() && j["contentOffset"].size() == 2)
        s.contentOffset = {j["contentOffset"][0].get<float>(), j["contentOffset"][1].get<float>()};
}
}  // namespace

Skin::Skin() { addBuiltins(*this); }

std::shared_ptr<Skin> Skin::load(const std::string& path) {
    std::string text;
    if (!Resources::readText(path, text)) {
        Log::error("GUI skin not found: " + path);
        return nullptr;
    }
    auto skin = std::make_shared<Skin>();
    // A skin that failed halfway is dropped whole, so the caller never gets a partly read one.
    if (!skin->parse(text, path)) return nullptr;
    return skin;
}

bool Skin::parse(const std::string& jsonText, const std::string& sourceName) {
    // The false turns exceptions off for syntax errors; they show up as a discarded value instead.
    // Wrong types inside valid JSON still throw, hence the try below.
    Json j = Json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::error("GUI skin is not valid JSON: " + sourceName);
        return false;
    }
    try {
        name_ = j.value("name", sourceName);
        fontSize_ = j.value("fontSize", fontSize_);
        // A file without styles is valid and leaves the built-in looks.
        if (!j.contains("styles") || !j["styles"].is_object()) return true;
        const Json& styles = j["styles"];
        // Styles may be based on others in any order of the file.
        std::set<std::string> done, busy;
        std::function<void(const std::string&)> build = [&](const std::string& n) {
            // busy ends circles: if a is based on b and b on a, building a starts b, whose request
            // for a returns at once. b then copies whatever a is so far, a built-in look or
            // nothing (with a warning), and a copies b.
            if (done.count(n) || busy.count(n)) return;
            busy.insert(n);
            const Json& sj = styles[n];
            Style s;
            auto it = styles_.find(n);
            if (it != styles_.end()) s = it->second;  // a built-in default
            if (sj.contains("basedOn")) {
                std::string base = sj["basedOn"].get<std::string>();
                // The base is built first so that its finished form is copied. A base that is not
                // in the file can still be a built-in style. Either way the copy replaces the
                // built-in default taken above.
                if (styles.contains(base)) build(base);
                if (const Style* b = find(base)) s = *b;
                else Log::warning("Skin style " + n + " is based on a missing style: " + base);
            }
            // The copy brought the base's name along, so the own name is put back before
            // parseStyle uses it in warnings.
            s.name = n;
            parseStyle(sj, s);
            set(n, s);
            busy.erase(n);
            done.insert(n);
        };
        for (auto it = styles.begin(); it != styles.end(); ++it)
            if (it.value().is_object()) build(it.key());
    } catch (const std::exception& e) {
        Log::error("GUI skin " + sourceName + " has a wrong value: " + e.what());
        return false;
    }
    return true;
}

const Style* Skin::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

StyleRef Skin::style(const std::string& name) const {
    if (const Style* s = find(name)) return StyleRef(*s);
    warnMissing(name);
    return {};
}

// Replacing a style writes into its existing slot, so pointers held by the index or by a StyleRef
// stay valid and see the new look.
Style& Skin::set(const std::string& name, Style style) {
    style.name = name;
    Style& slot = styles_[name];
    slot = std::move(style);
    index_[name] = &slot;  // the map's nodes stay where they are
    return slot;
}

// insert reports true only for a name not yet in the set, which keeps a control drawn in each
// frame from filling the log.
void Skin::warnMissing(const std::string& name) const {
    if (warned_.insert(name).second) Log::warning("GUI skin " + name_ + " has no style \"" + name + "\"");
}

// Passing null brings back the built-in skin, which skinPtr makes at the next request.
void setSkin(std::shared_ptr<Skin> s) { currentSkin() = std::move(s); }

std::shared_ptr<Skin> skinPtr() {
    if (!currentSkin()) currentSkin() = std::make_shared<Skin>();
    return currentSkin();
}

// The reference lasts only while something holds the skin; code that must outlast a setSkin keeps
// the pointer from skinPtr.
Skin& skin() { return *skinPtr(); }

// Tries the style object, then the name, then the control's default. The result points into the
// skin or at the caller's style, so it is not owned.
const Style& StyleRef::resolve(const char* controlDefault) const {
    if (style_) return *style_;
    Skin& s = skin();
    if (!name_.empty()) {
        if (const Style* st = s.find(name_)) return *st;
        s.warnMissing(name_);
    }
    if (const Style* st = s.find(controlDefault)) return *st;
    // Static because a reference to it is returned; reached only when the skin lacks
    // controlDefault as well.
    static const Style empty;
    return empty;
}

}  // namespace eng::gui
