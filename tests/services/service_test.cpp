// ludo-services on its own: a real server on a free 127.0.0.1 port, its
// news table and rating form, its limits, its admin commands.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "services/form.h"
#include "tests/services/service_process.h"
#include "tests/support/driver_process.h"

using servicetest::ServiceProcess;

namespace {

// Each request gets a new client, so no connection is carried from one check to the next. The
// limits of 5 seconds turn a server that hangs into a failed check.
httplib::Client client(const ServiceProcess& s) {
    httplib::Client c("127.0.0.1", s.port());
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    return c;
}

struct Reply {
    int status = 0;
    std::string body;
};

// When no answer arrives at all, the reply has status 0 and an empty body, so the caller's
// comparison fails and reports it instead of reading a missing result.
Reply get(const ServiceProcess& s, const std::string& target) {
    auto c = client(s);
    auto r = c.Get(target.c_str());
    return r ? Reply{r->status, r->body} : Reply{};
}

Reply post(const ServiceProcess& s, const std::string& path, const std::string& body,
           const char* type = "application/x-www-form-urlencoded") {
    auto c = client(s);
    auto r = c.Post(path.c_str(), body, type);
    return r ? Reply{r->status, r->body} : Reply{};
}

// Builds the news query with gid put in as it stands and v left empty: news("g", 2, 1) gives
// "/vip/news.php?gid=g&v=&pf=2&l=1".
std::string news(const std::string& gid, int pf, int launches) {
    return "/vip/news.php?gid=" + gid + "&v=&pf=" + std::to_string(pf) + "&l=" + std::to_string(launches);
}

// Fills the table with three items whose launch ranges differ or overlap, then asks for
// combinations on both sides of each boundary. An answer is the text alone, or the text, a bar and
// the link when the item was given one.
TEST(Services, NewsIsChosenByGamePlatformAndLaunchCount) {
    ServiceProcess s;
    ASSERT_TRUE(s.running());
    EXPECT_EQ(get(s, news("org.ludo.board", 2, 1)).body, "Error|No news today.");  // empty table

    ASSERT_EQ(s.admin({"news", "add", "--text", "Welcome!", "--to", "2"}).status, 0);
    ASSERT_EQ(s.admin({"news", "add", "--text", "Tip: a six throws again", "--link", "https://example.com/tips",
                       "--from", "3"})
                  .status,
              0);
    // The third item overlaps the second from launch 5 to 9 but names a game and a platform. Its
    // link is given and empty, which is not the same as leaving --link out.
    ASSERT_EQ(s.admin({"news", "add", "--text", "Hello, desktop player", "--link", "", "--game", "org.ludo.board",
                       "--platform", "2", "--from", "5", "--to", "9"})
                  .status,
              0);
    struct Case {
        std::string gid;
        int pf, launches;
        std::string answer;
    } cases[] = {
        {"org.ludo.board", 2, 1, "Welcome!"},
        {"", 0, 2, "Welcome!"},
        {"org.ludo.board", 2, 3, "Tip: a six throws again|https://example.com/tips"},
        {"org.ludo.board", 2, 5, "Hello, desktop player|"},  // own game and platform first; empty link keeps "|"
        {"org.ludo.board", 4, 5, "Tip: a six throws again|https://example.com/tips"},
        {"other.game", 2, 7, "Tip: a six throws again|https://example.com/tips"},
        {"org.ludo.board", 2, 10, "Tip: a six throws again|https://example.com/tips"},
    };
    // At launch 5 the item for org.ludo.board on platform 2 wins. Another platform, another game,
    // or launch 10, just past its range, falls back to the tip that is open from launch 3.
    for (const Case& c : cases) {
        Reply r = get(s, news(c.gid, c.pf, c.launches));
        EXPECT_EQ(r.status, 200) << c.gid << " " << c.pf << " " << c.launches;
        EXPECT_EQ(r.body, c.answer) << c.gid << " " << c.pf << " " << c.launches;
    }

    auto list = s.admin({"news", "list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("org.ludo.board\t2\t5..9\tHello, desktop player|"), std::string::npos) << list.out;
    // Ids count up from 1 in the order of adding, so 3 is the item for the desktop player. Once it
    // is gone, the same request at launch 5 gets the tip.
    EXPECT_EQ(s.admin({"news", "remove", "3"}).status, 0);
    EXPECT_NE(s.admin({"news", "remove", "3"}).status, 0);  // gone already
    EXPECT_EQ(get(s, news("org.ludo.board", 2, 5)).body, "Tip: a six throws again|https://example.com/tips");
}

TEST(Services, BadNewsRequestsAndUnknownPathsAreRefused) {
    ServiceProcess s;
    ASSERT_TRUE(s.running());
    // In order: no parameters, no l, a platform that is not a number, a negative launch count, gid
    // given twice, a broken percent escape, and an escape that decodes to a zero byte.
    for (const char* target : {"/vip/news.php", "/vip/news.php?gid=a&v=&pf=2", "/vip/news.php?gid=a&v=&pf=x&l=1",
                               "/vip/news.php?gid=a&v=&pf=2&l=-1", "/vip/news.php?gid=a&gid=b&v=&pf=2&l=1",
                               "/vip/news.php?gid=%zz&v=&pf=2&l=1", "/vip/news.php?gid=a%00b&v=&pf=2&l=1"}) {
        Reply r = get(s, target);
        EXPECT_EQ(r.status, 400) << target;
        EXPECT_NE(r.body, "ok");
    }
    // An unknown path gives 404, while a known path asked with the wrong method gives 405, even
    // when the rating in the query would be valid as a form.
    EXPECT_EQ(get(s, "/elsewhere").status, 404);
    EXPECT_EQ(post(s, "/vip/news.php", "gid=a").status, 405);
    EXPECT_EQ(get(s, "/vip/registerRating.php?rating=3&id=&app=Ludo").status, 405);
}

TEST(Services, RatingFormsAreCheckedStoredAndSummed) {
    ServiceProcess s;
    ASSERT_TRUE(s.running());
    // An empty id is accepted but a missing one is not, and app must not be empty. Fields that are
    // repeated or unknown are refused, as are an id of 129 characters and an app of 65.
    struct Case {
        std::string body;
        int status;
    } cases[] = {
        {"rating=3&id=&app=Ludo", 200},
        {"rating=5&id=player%2042&app=Ludo", 200},
        {"app=Ludo&id=x&rating=1", 200},  // order does not matter to the service
        {"rating=3&id=&app=Other+Game", 200},
        {"rating=0&id=&app=Ludo", 400},
        {"rating=6&id=&app=Ludo", 400},
        {"rating=33&id=&app=Ludo", 400},
        {"rating=-1&id=&app=Ludo", 400},
        {"rating=3&id=&app=", 400},
        {"rating=3&app=Ludo", 400},
        {"rating=3&rating=4&id=&app=Ludo", 400},
        {"rating=3&id=&app=Ludo&admin=1", 400},
        {"rating=3&id=" + std::string(129, 'a') + "&app=Ludo", 400},
        {"rating=3&id=&app=" + std::string(65, 'a'), 400},
        {"rating=3&id=%G0&app=Ludo", 400},
        {"", 400},
        {"rating=3&id=x'); DROP TABLE ratings;--&app=Ludo", 200},  // only ever a value
    };
    for (const Case& c : cases) {
        Reply r = post(s, "/vip/registerRating.php", c.body);
        EXPECT_EQ(r.status, c.status) << c.body;
        if (c.status == 200) EXPECT_EQ(r.body, "ok") << c.body;
        else EXPECT_NE(r.body, "ok") << c.body;
    }
    Reply wrongType = post(s, "/vip/registerRating.php", "{\"rating\":3}", "application/json");
    EXPECT_EQ(wrongType.status, 400);
    EXPECT_NE(wrongType.body, "ok");

    // Only the five accepted forms may count. Their ratings are 3, 5, 1, 3 and 3, which makes
    // three of 3 stars; four are for Ludo, and "Other+Game" is stored with a blank for the plus.
    auto summary = s.admin({"ratings"});
    EXPECT_EQ(summary.status, 0);
    EXPECT_NE(summary.out.find("ratings 5\n"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("stars 3: 3\n"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("stars 5: 1\n"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("stars 1: 1\n"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("app Ludo: 4\n"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("app Other Game: 1\n"), std::string::npos) << summary.out;
}

TEST(Services, BodyOverTheLimitIsRefusedAndNotStored) {
    ServiceProcess s({"--max-body", "64"});
    ASSERT_TRUE(s.running());
    // This body is 12 + 100 + 9 = 121 bytes, over the limit of 64. The accepted one below is 21
    // bytes, and the final count of 1 shows that only it was stored.
    Reply big = post(s, "/vip/registerRating.php", "rating=3&id=" + std::string(100, 'a') + "&app=Ludo");
    EXPECT_EQ(big.status, 413);
    EXPECT_NE(big.body, "ok");
    EXPECT_EQ(post(s, "/vip/registerRating.php", "rating=4&id=&app=Ludo").body, "ok");
    EXPECT_NE(s.admin({"ratings"}).out.find("ratings 1\n"), std::string::npos);
}

TEST(Services, RequestsOverTheRateLimitGet429) {
    ServiceProcess s({"--rate", "5"});
    ASSERT_TRUE(s.running());
    // These five requests use up the allowance. The sixth is refused, and so is the rating after
    // it: both paths draw on the same count for a client.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(get(s, news("g", 2, 1)).status, 200) << i;
    Reply over = get(s, news("g", 2, 1));
    EXPECT_EQ(over.status, 429);
    Reply rating = post(s, "/vip/registerRating.php", "rating=3&id=&app=Ludo");
    EXPECT_EQ(rating.status, 429);
    EXPECT_NE(rating.body, "ok");
    // The admin command works on the database and not over HTTP, so the used-up allowance does not
    // stop it.
    EXPECT_NE(s.admin({"ratings"}).out.find("ratings 0\n"), std::string::npos);
}

TEST(Services, EveryRequestIsLoggedOnOneLineWithoutItsQuery) {
    ServiceProcess s;
    ASSERT_TRUE(s.running());
    get(s, news("secret-game", 2, 1));
    post(s, "/vip/registerRating.php", "rating=3&id=someone&app=Ludo");
    get(s, "/missing%0Aline");
    // Once stop() returns the server has exited, so the log can no longer grow while it is being
    // read.
    s.stop();
    std::string log = s.log();
    EXPECT_NE(log.find("127.0.0.1 GET /vip/news.php 200"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1 POST /vip/registerRating.php 200"), std::string::npos) << log;
    // The escape %0A decodes to a line feed, which would split the entry in two; the log shows a
    // question mark in its place.
    EXPECT_NE(log.find("GET /missing?line 404"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret-game"), std::string::npos);
    EXPECT_EQ(log.find("someone"), std::string::npos);
}

// The bar separates text from link in an answer, so neither may contain one. Bad values, a range
// that ends before it starts, unknown options and unknown commands exit with 2, and the final
// list, a heading without rows, shows that nothing was stored.
TEST(Services, AdminCommandsRefuseWhatWouldBreakTheAnswer) {
    ServiceProcess s;
    ASSERT_TRUE(s.running());
    EXPECT_EQ(s.admin({"news", "add", "--text", "a|b"}).status, 2);
    EXPECT_EQ(s.admin({"news", "add", "--text", "a", "--link", "x|y"}).status, 2);
    EXPECT_EQ(s.admin({"news", "add"}).status, 2);
    EXPECT_EQ(s.admin({"news", "add", "--text", "a", "--platform", "100"}).status, 2);
    EXPECT_EQ(s.admin({"news", "add", "--text", "a", "--from", "5", "--to", "4"}).status, 2);
    EXPECT_EQ(s.admin({"news", "add", "--text", "a", "--colour", "red"}).status, 2);
    EXPECT_EQ(s.admin({"news", "fly"}).status, 2);
    EXPECT_EQ(s.admin({"news", "list"}).out, "id\tgame\tplatform\tlaunches\tanswer\n");
}

// Raw bytes straight onto the socket: each connection is answered or
// dropped, and the server goes on serving.
TEST(Services, GarbageOnTheWireLeavesTheServerServing) {
    ServiceProcess s;
    ASSERT_TRUE(s.running());
    // The first string needs its length of 21 spelled out, because the zero byte at its start
    // would otherwise end it. The others bring a negative length, one too large for 64 bits, a
    // very long target, a very long header name and a chunk size that is not hexadecimal.
    const std::string junk[] = {
        std::string("\x00\xff\x13GET / HTTP/9.9\r\n\r\n", 21),
        "POST /vip/registerRating.php HTTP/1.1\r\nContent-Length: -5\r\n\r\nrating=3",
        "POST /vip/registerRating.php HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "GET /vip/news.php?" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n",
        "GET / HTTP/1.1\r\n" + std::string(9000, 'X') + ": y\r\n\r\n",
        "POST /vip/registerRating.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\n\r\nzz\r\nrating=3\r\n0\r\n\r\n",
    };
    for (const std::string& bytes : junk) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(s.port()));
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // The server may drop the connection early; MSG_NOSIGNAL makes that an error return
        // instead of a SIGPIPE that would end the test program.
        ASSERT_GT(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), 0);
        // Closing only the sending side tells the server that no more bytes will come, while its
        // answer can still be read.
        shutdown(fd, SHUT_WR);
        char buf[512];
        timeval tv{5, 0};
        // Without this limit a server that neither answers nor closes would hold the loop below
        // for good; with it recv() fails after 5 seconds.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string reply;
        ssize_t n;
        while ((n = recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<std::size_t>(n));
        close(fd);
        // An error answer and a bare close are both accepted. What must not come is a body
        // starting with "ok", the sign of a stored rating.
        EXPECT_EQ(reply.find("\r\n\r\nok"), std::string::npos) << reply;
    }
    EXPECT_EQ(get(s, news("g", 2, 1)).status, 200);
    EXPECT_NE(s.admin({"ratings"}).out.find("ratings 0\n"), std::string::npos);
}

// A database written before the schema had numbered steps: the service
// brings it up to date at start and serves what it holds, and an admin
// change shows at once.
TEST(Services, AFileOfAnEarlierSchemaIsMigratedAndKeepsItsRows) {
    std::string dir = ludotest::makeTempDir("services-migrate");
    std::string path = dir + "/old.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The old news row sets only its text and leaves the rest to the defaults, an empty game and
    // -1 for platform and last launch. It must still match any request after the migration.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE news (id INTEGER PRIMARY KEY AUTOINCREMENT, game_id TEXT NOT NULL DEFAULT '',"
                           " platform INTEGER NOT NULL DEFAULT -1, from_launch INTEGER NOT NULL DEFAULT 0,"
                           " to_launch INTEGER NOT NULL DEFAULT -1, text TEXT NOT NULL, link TEXT);"
                           "CREATE TABLE ratings (id INTEGER PRIMARY KEY AUTOINCREMENT, rating INTEGER NOT NULL"
                           " CHECK (rating BETWEEN 1 AND 5), user_id TEXT NOT NULL, app TEXT NOT NULL,"
                           " created_at INTEGER NOT NULL);"
                           "INSERT INTO news (text) VALUES ('Kept from before');"
                           "INSERT INTO ratings (rating, user_id, app, created_at) VALUES (4, '', 'Ludo', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The test lets go of the file before the service opens it and changes its tables.
    sqlite3_close(db);

    ServiceProcess s({}, path);
    ASSERT_TRUE(s.running());
    EXPECT_EQ(get(s, news("g", 2, 1)).body, "Kept from before");
    ASSERT_EQ(s.admin({"news", "add", "--text", "Added now"}).status, 0);
    // Both items fit this request equally, so the answer shows that the one added later wins.
    EXPECT_EQ(get(s, news("g", 2, 1)).body, "Added now");
    EXPECT_EQ(post(s, "/vip/registerRating.php", "rating=2&id=&app=Ludo").body, "ok");
    // One rating from the old file and one just posted make 2.
    EXPECT_NE(s.admin({"ratings"}).out.find("ratings 2\n"), std::string::npos);
    s.stop();
    // The database lies outside the folder that ServiceProcess removes, so the test deletes it,
    // after the server has stopped using it.
    std::filesystem::remove_all(dir);
}

TEST(ServiceParsing, FieldsDecodeAndLimits) {
    using services::parseFields;
    // The empty piece between the two ampersands is skipped, %20 and + both become a blank, and a
    // field with an empty value is kept.
    auto p = parseFields("a=1&&b=x%20y+z&c=");
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.fields, (services::Fields{{"a", "1"}, {"b", "x y z"}, {"c", ""}}));
    // These lack an equals sign or a name, have an escape that is cut short or not hexadecimal, or
    // decode to a control character.
    for (const char* bad : {"a", "=1", "a=%", "a=%4", "a=%4g", "a=%0d", "a=%7F"})
        EXPECT_FALSE(parseFields(bad).ok()) << bad;
    std::string many;
    // Seventeen fields with different names, so it is their number that is refused and not a
    // repetition. The ampersand left at the end adds no field.
    for (int i = 0; i < 17; ++i) many += "f" + std::to_string(i) + "=1&";
    EXPECT_FALSE(parseFields(many).ok());
    // The longest value accepted is 256 characters; both sides of that boundary are tried.
    EXPECT_FALSE(parseFields("a=" + std::string(257, 'x')).ok());
    EXPECT_TRUE(parseFields("a=" + std::string(256, 'x')).ok());
}

}  // namespace
