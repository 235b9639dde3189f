/*
 * Pins down the texts that online play exchanges, from five-digit moves and relay ids up to peer
 * messages and full board states. The tests feed literal texts to the parsers and compare the
 * decoded fields; a parser that can refuse a text returns an empty result. Where a formatter
 * exists, its output must equal the text that was parsed. The small formats recur inside the
 * larger ones, so a turn may carry a move after its colon, and the two direction checks judge a
 * command word together with its payload. The tests share no state and can run in any order.
 */
#include "online/payloads.h"

#include <gtest/gtest.h>

using namespace ludo::online;

// A move splits into one, two and two digits: "60599" is 6, 05, 99. The first runs from 1 to 6,
// the second is refused at 16, and the third may be up to 15 or exactly 99, so 16 and 98 both
// fail.
TEST(Payloads, MoveIsExactlyFiveDigitsInRange) {
    struct Case {
        const char* text;
        bool ok;
        MovePayload move;
    } cases[] = {
        {"60599", true, {6, 5, 99}}, {"31203", true, {3, 12, 3}}, {"11500", true, {1, 15, 0}},
        {"40715", true, {4, 7, 15}}, {"00599", false, {}},        {"70599", false, {}},
        {"61699", false, {}},        {"60516", false, {}},        {"60598", false, {}},
        {"6059", false, {}},         {"605990", false, {}},       {"", false, {}},
        {"6 599", false, {}},        {"-0599", false, {}},        {"6059a", false, {}},
        {"+6059", false, {}},
    };
    for (const Case& c : cases) {
        auto m = parseMove(c.text);
        ASSERT_EQ(m.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(*m, c.move) << c.text;
            // Writing the move back must restore the padding: {6, 5, 99} gives "60599", not
            // "6599".
            EXPECT_EQ(formatMove(*m), c.text);
        }
    }
}

TEST(Payloads, RelayIdIsPlainPositiveDecimal) {
    EXPECT_EQ(parseRelayId("5"), 5);
    // This is the largest 32-bit int. One more must be refused, not wrapped to a negative id.
    EXPECT_EQ(parseRelayId("2147483647"), 2147483647);
    // Leading zeros and signs are refused too, so an id has a single spelling.
    for (const char* bad : {"", "0", "05", "-5", "+5", " 5", "5 ", "2147483648", "99999999999", "5x"})
        EXPECT_FALSE(parseRelayId(bad).has_value()) << bad;
}

TEST(Payloads, TurnOrderNamesItsFirstPlayerAmongDistinctIds) {
    auto t = parseTurnOrder("2:2,5");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->first, 2);
    EXPECT_EQ(t->ids, (std::vector<int>{2, 5}));
    EXPECT_TRUE(parseTurnOrder("5:2,5"));
    EXPECT_TRUE(parseTurnOrder("4:1,2,3,4"));
    // Among these, "2:5" names a first player who is not in the list, "2:2,2" repeats an id,
    // "1:1,2,3,4,5" has five ids where four are the limit, and "0:0,5" uses 0, which is no relay
    // id.
    for (const char* bad : {"", "2", "2:", ":2,5", "2:5", "2:2,2", "2:2,,5", "2:2,5,", "2:2;5", "x:2,5", "1:1,2,3,4,5",
                            "2:2,5:6", "0:0,5"})
        EXPECT_FALSE(parseTurnOrder(bad).has_value()) << bad;
}

TEST(Payloads, PlayerTurnIsAnIdWithAnOptionalMove) {
    auto bare = parsePlayerTurn("5");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->id, 5);
    EXPECT_FALSE(bare->move);
    auto withMove = parsePlayerTurn("5:60399");
    ASSERT_TRUE(withMove);
    EXPECT_EQ(withMove->move, (MovePayload{6, 3, 99}));
    // The move is optional but the colon is not free: "5:" promises a move and has none, so the
    // whole text is refused.
    for (const char* bad : {"", ":60399", "5:", "5:6039", "5:60399:1", "a", "5,2", "0"})
        EXPECT_FALSE(parsePlayerTurn(bad).has_value()) << bad;
}

TEST(Payloads, CommandsAreCheckedByWord) {
    struct Case {
        const char* word;
        const char* payload;
        // The two flags are separate directions. MOVE passes both ways, TURNOVER and STILLMYTURN
        // only towards the master, PLAYERTURN and TURNORDER only from it. Words are
        // case-sensitive.
        bool toMaster;
        bool fromMaster;
    } cases[] = {
        {"MOVE", "60599", true, true},      {"MOVE", "6059", false, false},   {"TURNOVER", "", true, false},
        {"TURNOVER", "60599", true, false}, {"TURNOVER", "5", false, false},  {"STILLMYTURN", "", true, false},
        {"STILLMYTURN", "x", false, false}, {"PLAYERTURN", "5", false, true}, {"TURNORDER", "2:2,5", false, true},
        {"CHAT", "hi", false, false},       {"move", "60599", false, false},  {"", "", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCommandToMaster(c.word, c.payload), c.toMaster) << c.word << " " << c.payload;
        EXPECT_EQ(isMasterMessage(c.word, c.payload), c.fromMaster) << c.word << " " << c.payload;
    }
}

// This parser refuses nothing: a text without a colon becomes the name with an empty message. A
// single space after the colon is dropped, and later colons stay in the message.
TEST(Payloads, ChatLineSplitsAtTheFirstColon) {
    EXPECT_EQ(parseChatLine("Ann: hi"), (ChatLine{"Ann", "hi"}));
    EXPECT_EQ(parseChatLine("Ann: a: b"), (ChatLine{"Ann", "a: b"}));
    EXPECT_EQ(parseChatLine("Ann:hi"), (ChatLine{"Ann", "hi"}));
    EXPECT_EQ(parseChatLine("no colon"), (ChatLine{"no colon", ""}));
    EXPECT_EQ(parseChatLine(""), (ChatLine{"", ""}));
}

TEST(Payloads, PeerMessages) {
    // The first bar ends the id, so any further bar belongs to the alias.
    auto alias = parsePeerMessage("ALIA123|Ann|x");
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->header, PeerHeader::Alias);
    EXPECT_EQ(alias->playerId, "123");
    EXPECT_EQ(alias->alias, "Ann|x");

    auto turn = parsePeerMessage("TURN6 order");
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->digit, 6);
    EXPECT_EQ(turn->text, " order");

    auto chat = parsePeerMessage("CHAT1hi");
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->seat, 1);
    EXPECT_EQ(chat->text, "hi");

    // Seat 2 comes first, then the move 31203, which is 3, 12, 3.
    auto move = parsePeerMessage("MOVE231203");
    ASSERT_TRUE(move);
    EXPECT_EQ(move->seat, 2);
    EXPECT_EQ(move->move, (MovePayload{3, 12, 3}));

    auto next = parsePeerMessage("NEXT34");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->seat, 3);
    EXPECT_EQ(next->value, 4);

    // Seats end at 3, so CHAT4, MOVE4 and NEXT40 fail. NEXT10 and NEXT17 have a good seat, but the
    // values 0 and 7 are out of range.
    for (const char* bad :
         {"", "ALI", "ALIA123", "TURN3x", "TURN8", "TURN", "CHAT4hi", "CHATx", "MOVE16059", "MOVE4605990", "MOVE460599",
          "MOVE170599", "MOVE161699", "NEXT10", "NEXT1", "NEXT17", "NEXT40", "NEXT134", "HELO"})
        EXPECT_FALSE(parsePeerMessage(bad).has_value()) << bad;
}

TEST(Payloads, PeerIdsSortAsNumbers) {
    EXPECT_EQ(stripPeerPrefix("G:20"), "20");
    EXPECT_EQ(stripPeerPrefix("G:"), "");
    EXPECT_EQ(stripPeerPrefix("x"), "");
    EXPECT_TRUE(peerIdLess("3", "20"));
    EXPECT_TRUE(peerIdLess("20", "100"));
    EXPECT_FALSE(peerIdLess("100", "20"));
    EXPECT_FALSE(peerIdLess("20", "20"));
    // Leading zeros do not count: 020 equals 20, so neither is less.
    EXPECT_FALSE(peerIdLess("020", "20"));
    // Twenty nines do not fit in 64 bits, so the order cannot rest on converting the ids to
    // integers.
    EXPECT_TRUE(peerIdLess("99999999999999999999", "100000000000000000000")) << "any length";
    EXPECT_TRUE(peerIdLess("5", "abc")) << "numbers before other texts";
    EXPECT_FALSE(peerIdLess("abc", "5"));
}

TEST(Payloads, BoardTagAndStateOfTheBoardCheck) {
    EXPECT_EQ(parseBoardTag("12:0f3a99c2"), (BoardTag{12, "0f3a99c2"}));
    EXPECT_EQ(formatBoardTag({12, "0f3a99c2"}), "12:0f3a99c2");
    // A tag needs a checkpoint above 0 and exactly eight lower-case hex digits.
    for (const char* bad :
         {"", "12", "12:", "0:0f3a99c2", "12:0F3A99C2", "12:0f3a99c", "12:0f3a99c2a", "x:0f3a99c2", "12:0f3a99g2"})
        EXPECT_FALSE(parseBoardTag(bad)) << bad;

    // The fields are checkpoint 7, player in turn 3, sixteen positions, one status digit for each
    // of four seats, and 1 player completed.
    const std::string good = "7:3:0,1,2,3,45,44,43,0,0,0,0,0,10,20,30,40:0201:1";
    auto st = parseState(good);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->checkpoint, 7);
    EXPECT_EQ(st->playerTurn, 3);
    EXPECT_EQ(st->positions[4], 45);
    EXPECT_EQ(st->status, (std::vector<int>{0, 2, 0, 1}));
    EXPECT_EQ(st->playersCompleted, 1);
    EXPECT_EQ(formatState(*st), good);
    EXPECT_TRUE(isMasterMessage("STATE", good));
    EXPECT_TRUE(isCommandToMaster("STATEREQUEST", "7"));
    EXPECT_TRUE(parseState("0:1:0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0:0101:0")) << "before the first hand-over";
    // Apart from the empty text, each spoils a state in one place: for example turn 4, position
    // 46, status digit 3, 5 completed, "040" with a leading zero, or a seventeenth position.
    for (const char* bad :
         {"", "7:3:0,1:0201:1", "7:4:0,1,2,3,45,44,43,0,0,0,0,0,10,20,30,40:0201:1",
          "7:3:0,1,2,3,46,44,43,0,0,0,0,0,10,20,30,40:0201:1", "7:3:0,1,2,3,45,44,43,0,0,0,0,0,10,20,30,40:0301:1",
          "7:3:0,1,2,3,45,44,43,0,0,0,0,0,10,20,30,40:0201:5", "7:3:0,1,2,3,45,44,43,0,0,0,0,0,10,20,30,040:0201:1",
          "7:3:0,1,2,3,45,44,43,0,0,0,0,0,10,20,30,40,0:0201:1", "00:3:0,1,2,3,45,44,43,0,0,0,0,0,10,20,30,40:0201:1",
          "7:3:0,1,2,3,45,44,43,0,0,0,0,0,10,20,30,40:0201:1:"}) {
        EXPECT_FALSE(parseState(bad)) << bad;
        EXPECT_FALSE(isMasterMessage("STATE", bad)) << bad;
    }
    EXPECT_FALSE(isCommandToMaster("STATEREQUEST", ""));
    EXPECT_FALSE(isMasterMessage("STATEREQUEST", "7")) << "a request goes to the master only";
}
