#pragma once
// The numbered steps that bring a store's schema up to date, for each kind
// of database. A store records the last step it has run and runs the later
// ones when it opens (SQLite in PRAGMA user_version, PostgreSQL in the table
// schema_version, under an advisory lock so that instances starting
// together migrate once). Steps are only ever appended.
//
// 1  news and ratings
// 2  news_revision: a counter that triggers raise on every change of news,
//    so that a served copy of the news table knows when it is stale
//
// PostgreSQL keeps texts as bytea: its text type refuses bytes that are not
// valid in the database's encoding, and the service stores fields verbatim.
#include <vector>

namespace services {

struct Migration {
    int version;
    const char* sql;
};

const std::vector<Migration>& sqliteMigrations();
const std::vector<Migration>& postgresMigrations();

}  // namespace services
