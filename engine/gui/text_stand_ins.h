#pragma once
// Characters the GUI's fonts cannot draw, replaced before a text is laid out
// (not for game code).
//
// The GUI keeps glyphs as 16-bit code points, so the emoji that players type
// (U+1F300 onwards, beyond 0xFFFF) can have no glyph: drawn as they are they
// come out as the replacement character. They are drawn as monochrome
// stand-ins from the regular font instead: smiling faces as U+263A, sad
// faces as U+2639, hearts as U+2665, stars as U+2605, the die as U+2680,
// flags as their two letters ("DE"), anything else as U+2731. Joiners,
// variation selectors, skin tones and keycap marks go: a sequence joined
// into one picture stays one stand-in. A character of the 16-bit range that
// no face has (after the fallback faces were tried) becomes U+2731 too.
#include <string>

namespace eng::gui::detail {

// `utf8` itself when nothing in it needs replacing (the common case, and
// every text of plain ASCII); otherwise the text with stand-ins, whose
// glyphs it asks the atlas for. Call it after needGlyphs(utf8). The result
// stays valid until the next call.
const std::string& withStandIns(const std::string& utf8);

// The stand-in of one code point above 0xFFFF.
std::string standInFor(unsigned codePoint);

}  // namespace eng::gui::detail
