#pragma once
// A GUI skin: a set of named styles loaded from a data file
// ("GUI/_100p" reads assets/GUI/_100p.json).
//
// File format (JSON):
//   { "name": "_100p", "fontSize": 16,
//     "styles": { "button": { "basedOn": "box",
//         "normal": {"background": "GUI/GUI_Images_100p/button" | "#RRGGBB[AA]",
//                    "textColor": "#RRGGBB[AA]"},
//         "hover": {...}, "active": {...}, "focused": {...},
//         "onNormal": {...}, "onHover": {...}, "onActive": {...}, "onFocused": {...},
//         "border": [l, r, t, b] | n, "padding": ..., "margin": ...,
//         "radius": 8, "fontSize": 16, "bold": true, "alignment": "MiddleCenter",
//         "wordWrap": false, "clipping": false, "imagePosition": "ImageLeft",
//         "fixedWidth": 0, "fixedHeight": 0, "stretchWidth": true,
//         "stretchHeight": false, "checkSize": 0, "contentOffset": [x, y] } } }
// A state that is left out copies the normal state (the on-states copy
// onNormal, which itself copies normal); "basedOn" copies another style of
// the same file first.
//
// Default styles every skin has (built-in looks fill the ones a file leaves
// out): box, button, label, toggle, window, textField, textArea,
// horizontalSlider, horizontalSliderThumb, verticalSlider,
// verticalSliderThumb, verticalScrollbar, verticalScrollbarThumb, scrollView.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/gui/style.h"

namespace eng::gui {

class Skin {
public:
    Skin();  // the built-in skin: plain colour styles
    // Not copied: the name index points into this skin's own styles.
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // Loads "GUI/<name>" from the resources; null (with a log line) when the
    // file is missing or is not a valid skin.
    static std::shared_ptr<Skin> load(const std::string& path);
    // Builds from the text of a skin file; false when it is not valid JSON.
    bool parse(const std::string& jsonText, const std::string& sourceName = "skin");

    const std::string& name() const { return name_; }
    int fontSize() const { return fontSize_; }

    // The style of that name; a missing name logs one warning (per skin and
    // name) and gives the empty StyleRef, which controls resolve to their
    // own default style.
    StyleRef style(const std::string& name) const;
    // Lookup without a warning; null when missing.
    const Style* find(std::string_view name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }
    // Adds or replaces a style (its name is set to `name`).
    Style& set(const std::string& name, Style style);
    const std::map<std::string, Style>& styles() const { return styles_; }

    // Writes the once-only warning for a missing style name.
    void warnMissing(const std::string& name) const;

private:
    std::string name_ = "builtin";
    int fontSize_ = 16;
    std::map<std::string, Style> styles_;
    // Every control looks its style up by name in every pass: hashed, and
    // without making a string of the name.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view n) const { return std::hash<std::string_view>()(n); }
    };
    std::unordered_map<std::string, const Style*, NameHash, std::equal_to<>> index_;
    mutable std::set<std::string> warned_;
};

// The skin used by the controls (the built-in skin until one is set).
void setSkin(std::shared_ptr<Skin> skin);
Skin& skin();
std::shared_ptr<Skin> skinPtr();

}  // namespace eng::gui
