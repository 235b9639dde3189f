// Child processes of the benchmarks and the connection from a chosen loopback
// address, on real processes (/bin/sh) and real sockets.
#include "base/child_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/loopback_client.h"
#include "base/loopback_port.h"

namespace {

using namespace std::chrono_literals;

base::ChildProcess shell(const std::string& script, base::ProgramLookup lookup = base::ProgramLookup::AsGiven,
                         const std::string& program = "/bin/sh") {
    return base::startChild({program, "-c", script}, {}, base::ChildOutput::Piped, lookup, "child_process_test");
}

TEST(ChildProcess, FirstLineThenTheRestWhenStopped) {
    // The trap is set before the first line, so SIGTERM always finds it.
    base::ChildProcess child = shell("trap 'echo bye; exit 0' TERM; echo ready; while :; do sleep 0.05; done");
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(base::readFirstLine(child.out, 10s), "ready\n");
    EXPECT_EQ(base::stopChild(child), "bye\n");
    EXPECT_EQ(child.pid, -1);
    EXPECT_EQ(child.out, -1);
    EXPECT_EQ(base::stopChild(child), "");  // a stopped child stays stopped
}

TEST(ChildProcess, FirstLineIsEmptyWhenNothingComesInTime) {
    base::ChildProcess child = shell("exec sleep 30");
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(base::readFirstLine(child.out, 50ms), "");
    base::stopChild(child);
}

TEST(ChildProcess, ABareNameIsSearchedOnPathOnlyWhenAsked) {
    base::ChildProcess found = shell("echo found", base::ProgramLookup::OnPath, "sh");
    EXPECT_EQ(base::readFirstLine(found.out, 10s), "found\n");
    base::stopChild(found);
    // As given, "sh" is a file in the working directory, which is not there:
    // the child cannot exec, and its output closes with nothing written.
    ASSERT_FALSE(access("sh", F_OK) == 0);
    base::ChildProcess missing = shell("echo found", base::ProgramLookup::AsGiven, "sh");
    ASSERT_GT(missing.pid, 0);
    EXPECT_EQ(base::readFirstLine(missing.out, 10s), "");
    base::stopChild(missing);
}

TEST(LoopbackClient, ConnectsFromTheAddressGivenOrNotAtAll) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);

    int fd = base::connectFromLoopback(ntohs(addr.sin_port), "127.0.0.2");
    ASSERT_GE(fd, 0);
    sockaddr_in peer{};
    len = sizeof peer;
    int accepted = accept(listener, reinterpret_cast<sockaddr*>(&peer), &len);
    ASSERT_GE(accepted, 0);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    EXPECT_STREQ(text, "127.0.0.2");
    close(accepted);
    close(fd);
    close(listener);

    EXPECT_EQ(base::connectFromLoopback(base::unusedLoopbackPort(), "127.0.0.3"), -1);
}

}  // namespace
