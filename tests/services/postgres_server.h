#pragma once
// A PostgreSQL server of the test's own: initdb in a temporary folder, then
// pg_ctl on a free loopback port, stopped and removed at the end. As root it
// runs as the package's "postgres" user (the server refuses root). The
// programs are the newest under /usr/lib/postgresql, or those in the folder
// LUDO_POSTGRES_BIN names. When the server cannot be started here, `why()`
// says why and the test skips.
#include <string>

namespace servicetest {

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool running() const { return !address_.empty(); }
    const std::string& why() const { return why_; }
    // "postgresql://ludo@127.0.0.1:PORT/postgres"
    const std::string& address() const { return address_; }
    // Stops the server at once (as a crash would) and starts it again on
    // the same data and port.
    void stop();
    bool start();

private:
    std::string runAs() const;
    std::string pgCtl(const std::string& what) const;
    std::string dir_, bin_, address_, why_;
    int port_ = 0;
    bool asPostgresUser_ = false;
};

}  // namespace servicetest
