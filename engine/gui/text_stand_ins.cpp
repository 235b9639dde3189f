/*
 * Rewrites text so that characters the GUI font is not expected to have appear as simple signs or
 * letters. withStandIns walks the text one code point at a time, drops joiners and modifiers, and
 * asks standInFor or the font about the rest. Its result is either the argument itself or one
 * buffer shared by all calls, so use or copy it before the next call.
 */
#include "engine/gui/text_stand_ins.h"

#include <algorithm>

#include <imgui.h>

#include "engine/gui/font_atlas.h"

namespace eng::gui::detail {
namespace {
// Encodes one code point in one to four bytes: U+2639 becomes E2 98 B9.
std::string utf8(unsigned cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// All lie below 0x10000, the limit above which withStandIns replaces a character without asking
// the font.
constexpr unsigned kSmile = 0x263A, kFrown = 0x2639, kHeart = 0x2665, kStar = 0x2605, kDie = 0x2680, kOther = 0x2731;
constexpr unsigned kJoiner = 0x200D;

// Marks that only change how the character before them looks.
bool modifier(unsigned cp) {
    return cp == 0xFE0E || cp == 0xFE0F || cp == 0x20E3 || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           (cp >= 0xE0020 && cp <= 0xE007F);
}
bool regionalLetter(unsigned cp) { return cp >= 0x1F1E6 && cp <= 0x1F1FF; }

// Decodes one code point at p (advancing it); invalid bytes give U+FFFD.
unsigned next(const std::string& s, size_t& p) {
    unsigned char c = static_cast<unsigned char>(s[p]);
    // The lead byte's top bits give the length. A stray continuation byte or a sequence cut off by
    // the end of the text gives 0xFFFD and moves one byte on, so the loop in withStandIns always
    // advances.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || p + n > s.size()) {
        ++p;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte: for n = 3 the mask is 0x0F, so E2 gives 2.
    unsigned cp = n == 1 ? c : c & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[p + k]) & 0x3F);
    p += n;
    return cp;
}
}  // namespace

std::string standInFor(unsigned cp) {
    // A flag is a pair of these and so becomes two letters: U+1F1EB U+1F1F7 gives "FR".
    if (regionalLetter(cp)) return std::string(1, static_cast<char>('A' + (cp - 0x1F1E6)));
    // Faces: the sad ones, then every other face smiles.
    if ((cp >= 0x1F61E && cp <= 0x1F62D) || cp == 0x1F641 || cp == 0x1F614 || cp == 0x1F615 || cp == 0x1F616 ||
        cp == 0x1F61F || cp == 0x1F630 || cp == 0x1F631 || cp == 0x1F97A || cp == 0x2639)
        return utf8(kFrown);
    // Must come after the sad faces, whose range from U+1F61E to U+1F62D lies inside this one.
    if ((cp >= 0x1F600 && cp <= 0x1F64F) || (cp >= 0x1F910 && cp <= 0x1F92F) || (cp >= 0x1F970 && cp <= 0x1F97F))
        return utf8(kSmile);
    if ((cp >= 0x1F493 && cp <= 0x1F49F) || (cp >= 0x1F9E1 && cp <= 0x1F9E1) || cp == 0x1F90D || cp == 0x1F90E ||
        cp == 0x1F5A4)
        return utf8(kHeart);
    if (cp == 0x1F31F || cp == 0x1F320 || cp == 0x1F4AB || cp == 0x2B50) return utf8(kStar);
    if (cp == 0x1F3B2) return utf8(kDie);
    return utf8(kOther);
}

const std::string& withStandIns(const std::string& text) {
    // Plain ASCII (every key and most names): nothing to look at.
    if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return text;
    // Without an ImGui context or a default font the glyph test below is skipped and those
    // characters stay.
    ImFont* font = ImGui::GetCurrentContext() ? ImGui::GetIO().FontDefault : nullptr;
    static std::string out;
    // Built apart from out, because text may itself be the result of an earlier call.
    std::string result;
    bool changed = false;
    for (size_t p = 0; p < text.size();) {
        size_t at = p;
        unsigned cp = next(text, p);
        if (cp == kJoiner) {
            // The joined picture is one stand-in: what follows the joiner goes.
            changed = true;
            if (p < text.size()) next(text, p);
            while (p < text.size()) {
                // Looks ahead with q, so the first character that is not a modifier, perhaps
                // another joiner, is left for the outer loop.
                size_t q = p;
                unsigned m = next(text, q);
                if (!modifier(m)) break;
                p = q;
            }
            continue;
        }
        if (modifier(cp)) {
            changed = true;
            continue;
        }
        if (cp > 0xFFFF) {
            changed = true;
            result += standInFor(cp);
            continue;
        }
        if (cp >= 0x80 && cp != '\n' && font && !font->FindGlyphNoFallback(static_cast<ImWchar>(cp))) {
            changed = true;
            result += utf8(kOther);
            continue;
        }
        // Copies the original bytes from at to p, so kept characters are not encoded anew.
        result.append(text, at, p - at);
    }
    // out is untouched here, so an earlier result stays valid.
    if (!changed) return text;
    out = std::move(result);
    needGlyphs(out);  // the stand-ins' own blocks
    return out;
}

}  // namespace eng::gui::detail
