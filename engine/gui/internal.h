#pragma once
// Shared workings of the GUI modules (the immediate-mode controls, the
// layout, the frame system and the retained-mode UI). Not for game code.
// Private: only the engine's own targets define LUDO_ENGINE_INTERNAL.
#ifndef LUDO_ENGINE_INTERNAL
#error "engine/gui/internal.h is private to the engine's modules; game code uses engine/gui/gui.h"
#endif
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/gui/gui.h"
#include "engine/gui/recording.h"
#include "engine/gui/style.h"

struct ImFont;

namespace eng::gui::detail {

// Drawing layers, bottom to top.
constexpr int kLayerNormal = 0;
constexpr int kLayerWindow = 1;   // windows and their contents
constexpr int kLayerOverlay = 2;  // the retained-mode UI

enum class Kind { Button, Toggle, Slider, TextField, Window, ScrollView };

struct DrawCmd {
    enum class Type { Fill, Image, Text } type = Type::Fill;
    Rect rect;  // physical pixels
    Color color;
    float radius = 0;
    TextureRef texture;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    std::string text;
    ImFont* font = nullptr;
    float fontSize = 0;
    Rect clip;
    int layer = 0, depth = 0;
    std::uint32_t seq = 0;
};

// A control under the pointer in a pointer-down pass; the topmost one gets
// the press when the pass ends.
struct Candidate {
    std::uint32_t id = 0;
    Kind kind = Kind::Button;
    int layer = 0, depth = 0;
    std::uint32_t seq = 0;
    bool enabled = true;
    Rect phys;   // the control (sliders: the track)
    Rect thumb;  // sliders: the thumb, physical
    Vec2 value;  // scroll views: the scroll position
    bool vertical = false;
    std::string name;
};

// A button or toggle as the key focus sees it (recorded in the Repaint pass).
struct Focusable {
    std::uint32_t id = 0;
    int layer = 0;
    int componentDepth = 0;  // the drawing component's guiDepth
    int depth = 0;           // gui::depth within it
    RecordedButton button;
    bool field = false;   // a text field: the focus gives it the keyboard
    bool slider = false;  // a slider: Left and Right move its value
    std::string name;     // a text field's control name
};

struct TextLine {
    std::size_t begin = 0, end = 0;
    float width = 0;
};

struct Context {
    // ImGui (the fonts: font_atlas.h)
    bool imguiReady = false;
    // Whether the primitives make draw commands (gui::setDrawing).
    bool drawing = true;

    // pass state
    GuiPass pass = GuiPass::None;
    int eventIndex = -1;
    Vec2 pointer;  // physical, for this pass
    std::uint32_t nextId = 0;
    std::uint32_t seq = 0;
    Matrix matrix;
    Vec2 origin;  // GUI units, groups and windows
    std::vector<Vec2> originStack;
    std::vector<Rect> clipStack;  // physical
    int layer = kLayerNormal;
    std::string nextName;
    std::string lastName;  // name of the control registered last

    // this frame
    std::vector<DrawCmd> cmds;
    std::vector<Candidate> candidates;
    std::vector<RecordedButton> buttons, lastButtons;
    std::vector<RecordedButton> clicks, lastClicks;  // buttons that took a click
    std::vector<RecordedLabel> labels, lastLabels;

    // across frames
    std::uint32_t hot = 0;  // control holding the pointer (0: none)
    Kind hotKind = Kind::Button;
    float grab = 0;              // sliders: pointer offset from the thumb centre
    std::uint32_t keyboard = 0;  // control with the keyboard focus
    std::string keyboardName;
    bool keyboardSeen = false;
    std::string pendingFocus;
    bool hasPendingFocus = false;
    int pendingAge = 0;
    // key focus (key_focus.h): the focused control, the one a key press
    // clicks in this pass, the frame the game held the keys, and the
    // focusable controls of this and the last frame
    std::uint32_t focusId = 0;
    RecordedButton focused;
    std::uint32_t keyClickId = 0;
    int keyStep = 0;  // -1 or +1: Left or Right on the focused slider in this pass
    long focusHeldFrame = -1;
    bool keysLead = false;          // the player moves by keys (until the next pointer press)
    bool focusAuto = false;         // the focus was put on a new screen's first control, not moved there
    std::uint32_t lastPressId = 0;  // the control pressControl ran for last
    std::vector<Focusable> focusables, lastFocusables;
    // a press inside a scroll view, which becomes a drag once it moves
    std::uint32_t scrollPress = 0;
    Vec2 scrollPressAt;
    Vec2 scrollPressValue;
    bool scrollDragging = false;
};

// Inline: every control and primitive asks for it several times a pass.
inline Context& ctx() {
    static Context c;
    return c;
}
void resetState();  // everything but ImGui and the fonts
void beginPass(GuiPass pass);
void endPass(GuiPass pass);
void beginFrame();
void endFrame();  // records, emits the draw lists

// --- geometry
Rect toPhysical(const Rect& r);  // origin then matrix
Rect currentClip();
Rect intersect(const Rect& a, const Rect& b);
const InputEvent* currentEvent();

// --- controls
std::uint32_t nextControlId();
// Registers the control's name; resolves a pending FocusControl.
void registerName(std::uint32_t id);
// Whether the pointer of this pass is over the physical rectangle and
// inside the clip area.
bool pointerOver(const Rect& phys);
void addCandidate(const Candidate& c);

// The press behaviour of buttons and toggles: a candidate in the
// pointer-down pass, a click when the release comes over the same control.
struct Press {
    std::uint32_t id = 0;
    Rect phys;
    bool clicked = false;
    bool held = false;  // pressed on it and the pointer is over it
};
Press pressControl(const Rect& rect, Kind kind);
// A text field: focus by press, typing, drawing (without its text and its
// cursor when drawText is false: a label elsewhere shows both).
std::string editField(const Rect& rect, const std::string& text, int maxLength, const Style& style, bool multiline,
                      const char32_t* mask, bool drawText = true);

// --- drawing (Repaint pass only; they do nothing in other passes)
struct DrawState {
    bool hover = false, active = false, on = false, focused = false;
};
void drawStyle(const Style& style, const Rect& rect, const Content& content, DrawState state,
               const std::string* textOverride = nullptr);
void fillPhys(const Rect& phys, Color c, float radius = 0);
void imagePhys(const Rect& phys, const TextureRef& tex, Color tint, float u0 = 0, float v0 = 0, float u1 = 1,
               float v1 = 1);
void nineSlicePhys(const Rect& phys, const TextureRef& tex, const Edges& borderPx, float scale, Color tint);
void textPhys(const Rect& phys, const std::string& text, float fontSizePhys, bool bold, Anchor align, bool wrap,
              Color c);
// End of frame: the commands into ImGui. `atlasUploaded`: the font texture
// was made anew during this frame.
void emitDrawLists(bool atlasUploaded = false);
Color mul(Color a, Color b);
Color dim(Color c);  // a disabled control's colour

// --- text
float lineHeight(float fontSize);
std::vector<TextLine> layoutText(const std::string& text, float fontSize, bool bold, float wrapWidth);
Vec2 measureText(const std::string& text, float fontSize, bool bold, float wrapWidth = 0);
ImFont* pickFont(float sizePhys, bool bold);
float styleFontSize(const Style& s);

// --- recording (Repaint pass only)
void recordButton(const Content& content, const Style& style, const Rect& phys, bool enabled);
// A button (or toggle) that took a click in this frame.
void recordClick(const Content& content, const Style& style, const Rect& phys);
void recordLabel(const std::string& text, const Style& style, const Rect& phys);

// --- key focus (key_focus.cpp)
void focusBeginPass(GuiPass pass);  // moves the focus or arms a key click
void focusRecord(const RecordedButton& button);
void focusRecordField(std::uint32_t id, const Style& style, const Rect& phys);  // Repaint: a text field drawn
void focusRecordSlider(std::uint32_t id, const Style& style,
                       const Rect& phys);  // Repaint: a slider drawn  // Repaint: a focusable control drawn
void focusEndFrame();

// --- layout hooks (gui_layout.cpp)
void layoutBeginFrame();
void layoutBeginPass();
void layoutEndPass(GuiPass pass);

// Saves the GUI state and switches to physical pixels in the overlay
// layer; the retained-mode UI draws inside such a scope.
class OverlayScope {
public:
    OverlayScope();
    ~OverlayScope();
    OverlayScope(const OverlayScope&) = delete;
    OverlayScope& operator=(const OverlayScope&) = delete;

private:
    Matrix matrix_;
    Vec2 origin_;
    std::vector<Vec2> originStack_;
    std::vector<Rect> clipStack_;
    int layer_, depth_;
    Color color_, content_, background_;
    bool enabled_;
};

}  // namespace eng::gui::detail
