// Anchor names: skins and UI labels write them capitalized, scene text meshes
// in lower camel case, and neither reader takes the other's spelling.
#include "engine/core/anchor.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

// One row ties both spellings to the value they must give, so a single loop can check them against
// each other.
struct Named {
    const char* capitalized;
    const char* lowerCamel;
    Anchor anchor;
};

const Named kAll[] = {
    {"UpperLeft", "upperLeft", Anchor::UpperLeft},          {"UpperCenter", "upperCenter", Anchor::UpperCenter},
    {"UpperRight", "upperRight", Anchor::UpperRight},       {"MiddleLeft", "middleLeft", Anchor::MiddleLeft},
    {"MiddleCenter", "middleCenter", Anchor::MiddleCenter}, {"MiddleRight", "middleRight", Anchor::MiddleRight},
    {"LowerLeft", "lowerLeft", Anchor::LowerLeft},          {"LowerCenter", "lowerCenter", Anchor::LowerCenter},
    {"LowerRight", "lowerRight", Anchor::LowerRight},
};

// Each row is read four ways: the two matching pairs must give the anchor, the two crossed pairs
// nothing. A reader that ignored case would pass the first two and fail the crossed ones.
TEST(AnchorNames, EachSpellingReadsAllNineAndRefusesTheOther) {
    for (const Named& n : kAll) {
        SCOPED_TRACE(n.capitalized);
        EXPECT_EQ(anchorFromName(n.capitalized, AnchorSpelling::Capitalized), n.anchor);
        EXPECT_EQ(anchorFromName(n.lowerCamel, AnchorSpelling::LowerCamel), n.anchor);
        EXPECT_EQ(anchorFromName(n.lowerCamel, AnchorSpelling::Capitalized), std::nullopt);
        EXPECT_EQ(anchorFromName(n.capitalized, AnchorSpelling::LowerCamel), std::nullopt);
    }
}

TEST(AnchorNames, OtherNamesAreNotAnchors) {
    // Near misses: empty, cut short, one letter too many, wrong case inside the word, half a name,
    // a leading space. "upperleft" has the right first letter for lower camel case yet fails on
    // its small "l".
    for (const char* name : {"", "U", "u", "Upper", "UpperLeftX", "UPPERLEFT", "upperleft", "Center", " UpperLeft"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(anchorFromName(name, AnchorSpelling::Capitalized), std::nullopt);
        EXPECT_EQ(anchorFromName(name, AnchorSpelling::LowerCamel), std::nullopt);
    }
}

}  // namespace
}  // namespace eng
