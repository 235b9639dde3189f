#pragma once
// The GUI's font atlas, built as texts need it (not for game code).
//
// Only the font files are read at start (regular and bold DejaVu, kept in
// memory once each). A (size, weight) pair is rasterised the first time a
// text asks for it; the atlas starts with Latin-1 and general punctuation and
// grows by the 128-code-point block of any other alphabet a text uses, and by
// single glyphs for ideographs and syllables (Chinese, Japanese, Korean).
// Glyphs DejaVu lacks come from fallback fonts, each read only once a text
// needs it: Droid Sans Fallback (Chinese, Japanese; fonts-droid-fallback),
// then Nanum Gothic (Korean; fonts-nanum).
//
// Every growth rebuilds the atlas in place: ImFont pointers stay valid, the
// glyph metrics are right at once. The pixels are kept only until the
// renderer has uploaded them (headless: dropped at the end of the frame).
#include <cstdint>
#include <string>
#include <vector>

struct ImFont;

namespace eng::gui::detail {

// Reads the font files; `fontPath` is the fonts folder or the regular .ttf.
// Builds the default font (16 px regular). False when no font loads.
bool openFonts(const std::string& fontPath);
void closeFonts();

// The smallest font of at least `sizePhys` pixels in that weight (the
// largest there is when none is that big), built on first use; nullptr
// without fonts.
ImFont* fontFor(float sizePhys, bool bold);

// Makes sure the atlas has a glyph for every character of `utf8`. Cheap for
// text whose characters are already there.
void needGlyphs(const std::string& utf8);

// True once since the last call when the atlas was rebuilt (its texture must
// be uploaded again).
bool takeAtlasChanged();
// Grows with every rebuild and every close: text laid out at one value keeps
// its metrics while the value stays.
std::uint64_t atlasGeneration();
// Drops the atlas's pixels on the CPU side (after the upload, or headless).
void releaseAtlasPixels();

// Candidate sizes (pixels, ascending), whether built yet or not.
std::vector<int> candidateSizes();
// Number of (size, weight) fonts rasterised so far, and of fallback faces read.
int builtFontCount();
int fallbackFacesLoaded();
// Where each fallback face was found (assets/fonts, then the Debian path;
// empty: not installed), in the order they are tried.
std::vector<std::string> fallbackFontPaths();

}  // namespace eng::gui::detail
