// The pointer shows what can be pressed: a hand over an enabled button and a
// chip that may move, the arrow elsewhere (and over the die once thrown).
#include "tests/app/key_player.h"

namespace keys {
namespace {

std::string cursorAt(KeyPlayer& g, double x, double y) {
    g.p.ok("move " + std::to_string(x) + " " + std::to_string(y));
    return g.state()["cursor"];
}

TEST(PointerHints, AHandOverWhatCanBePressed) {
    KeyPlayer g(Where::Headless, {"--screen", "540x960"});
    ASSERT_TRUE(g.started());
    json play, menu = g.state();
    for (const auto& b : menu["buttons"])
        if (b["text"] == "PLAY") play = b;
    ASSERT_FALSE(play.is_null());
    EXPECT_EQ(cursorAt(g, play["rect"][0].get<double>() + 5, play["rect"][1].get<double>() + 5), "hand");
    EXPECT_EQ(cursorAt(g, 3, 480), "arrow");

    g.startAgainstComputerByKeys(2, "EASY", 1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(g.until("playerTurn == 0", 60));
    ASSERT_TRUE(g.until("gameStatus == 101", 30));
    g.p.ok("set brikkePos.1 5");
    g.p.ok("set brikkePos.2 44");
    g.p.ok("die 2");
    json die = g.p.ok("touch d6-0");  // throws
    ASSERT_TRUE(g.until("gameStatus == 95", 10));
    // Chip 2 (on 5) may move, chip 3 (on 44) may not with a 2.
    json at = g.p.ok("touch Red2");  // its first touch shows the path; it may still move
    EXPECT_EQ(g.state()["gameStatus"], 96);
    EXPECT_EQ(cursorAt(g, at["x"], at["y"]), "hand");
    EXPECT_EQ(cursorAt(g, 3, 480), "arrow");
    EXPECT_EQ(cursorAt(g, die["x"], die["y"]), "arrow") << "the die is not to be thrown now";
}

}  // namespace
}  // namespace keys
