/*
 * Runs a throwaway database server by putting together shell commands for initdb and pg_ctl. The
 * constructor finds the programs, makes a folder, creates the cluster in it, picks a port and
 * starts the server; a step that fails leaves a reason in why_ and address_ empty, which is what
 * running() tests. Folder and port stay fixed for the object's life, so stop() followed by start()
 * brings back the same data at the same address. stop() does not clear address_, so running()
 * stays true in between.
 */
#include "tests/services/postgres_server.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/loopback_port.h"
#include "tests/support/driver_process.h"

namespace fs = std::filesystem;

namespace servicetest {
namespace {

// The newest installed server's programs (or LUDO_POSTGRES_BIN's), "" when
// there are none.
std::string serverBin() {
    // A folder named by the variable is final: if either program is missing there, the result is
    // empty and the installed ones are not searched.
    if (const char* dir = std::getenv("LUDO_POSTGRES_BIN"))
        return fs::exists(std::string(dir) + "/initdb") && fs::exists(std::string(dir) + "/pg_ctl") ? dir : "";
    std::string best;
    std::error_code ec;
    // With the error code given, a missing folder yields an empty loop instead of an exception.
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        std::string bin = e.path().string() + "/bin";
        if (fs::exists(bin + "/initdb") && fs::exists(bin + "/pg_ctl") && bin > best) best = bin;
    }
    return best;
}

// Keeps spaces and $ literal for the shell; the text itself must hold no single quote.
std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

PostgresServer::PostgresServer() {
    bin_ = serverBin();
    if (bin_.empty()) {
        why_ =
            "no PostgreSQL server programs (initdb, pg_ctl) under /usr/lib/postgresql or LUDO_POSTGRES_BIN "
            "(Debian package postgresql)";
        return;
    }
    dir_ = ludotest::makeTempDir("ludo-postgres");
    asPostgresUser_ = geteuid() == 0;
    // The folder must change hands before initdb, which then runs as postgres and creates data
    // inside it.
    if (asPostgresUser_ && std::system(("chown postgres " + shellQuoted(dir_)).c_str()) != 0) {
        why_ = "cannot hand " + dir_ + " to the postgres user";
        return;
    }
    // Trust authentication and the user ludo match the address built below, which carries no
    // password.
    if (std::system((runAs() + shellQuoted(bin_ + "/initdb") + " -D " + shellQuoted(dir_ + "/data") +
                     " -A trust -U ludo -E UTF8 > " + shellQuoted(dir_ + "/initdb.log") + " 2>&1")
                        .c_str()) != 0) {
        why_ = "initdb failed (see " + dir_ + "/initdb.log)";
        return;
    }
    port_ = base::unusedLoopbackPort();
    if (start()) address_ = "postgresql://ludo@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

std::string PostgresServer::runAs() const { return asPostgresUser_ ? "runuser -u postgres -- " : ""; }

std::string PostgresServer::pgCtl(const std::string& what) const {
    return runAs() + shellQuoted(bin_ + "/pg_ctl") + " -D " + shellQuoted(dir_ + "/data") + " " + what +
           " > /dev/null 2>&1";
}

bool PostgresServer::start() {
    std::string log = dir_ + "/log";
    // The socket goes into the test's own folder, so no system folder need be writable. Without
    // fsync, data still survives stop(), which ends the processes but not the operating system.
    std::string options = "-p " + std::to_string(port_) + " -k " + dir_ + " -c listen_addresses=127.0.0.1 -c fsync=off";
    if (std::system(pgCtl("-o " + shellQuoted(options) + " -l " + shellQuoted(log) + " -w -t 30 start").c_str()) != 0) {
        why_ = "pg_ctl could not start the server (see " + log + ")";
        return false;
    }
    std::string address = "postgresql://ludo@127.0.0.1:" + std::to_string(port_) + "/postgres";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        // libpq hands back an object for a failed attempt too, so PQfinish runs before the result
        // is looked at.
        PGconn* c = PQconnectdb(address.c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        PQfinish(c);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    why_ = "the server started but takes no connections (see " + log + ")";
    return false;
}

void PostgresServer::stop() {
    // Without the pid file there is nothing to stop, as after an earlier stop() or a failed
    // initdb.
    if (fs::exists(dir_ + "/data/postmaster.pid")) {
        int ignored = std::system(pgCtl("-m immediate -w stop").c_str());
        (void)ignored;
    }
}

PostgresServer::~PostgresServer() {
    // No folder was made when the programs were not found. Otherwise the server must stop before
    // its files are removed.
    if (dir_.empty()) return;
    stop();
    if (!std::getenv("LUDO_TEST_LOGS")) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

}  // namespace servicetest
