/*
 * Holds the schema steps for SQLite and PostgreSQL as two static lists, built on first use and
 * handed out by reference. Both use the same numbers for the same tables. A step is several
 * statements in one string, so it must be run by a call that accepts more than one, such as
 * PQexec.
 */
#include "services/migrations.h"

namespace services {

// SQLite triggers fire per row: deleting three news rows raises the revision by 3. Readers compare
// it for equality, so the size of the jump does not matter. Step 2 has no IF NOT EXISTS and fails
// if run twice.
const std::vector<Migration>& sqliteMigrations() {
    // IF NOT EXISTS: files made before migrations were counted already hold step 1.
    static const std::vector<Migration> steps = {
        {1,
         "CREATE TABLE IF NOT EXISTS news ("
         "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
         "  game_id TEXT NOT NULL DEFAULT '',"
         "  platform INTEGER NOT NULL DEFAULT -1,"
         "  from_launch INTEGER NOT NULL DEFAULT 0,"
         "  to_launch INTEGER NOT NULL DEFAULT -1,"
         "  text TEXT NOT NULL,"
         "  link TEXT);"
         "CREATE TABLE IF NOT EXISTS ratings ("
         "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
         "  rating INTEGER NOT NULL CHECK (rating BETWEEN 1 AND 5),"
         "  user_id TEXT NOT NULL,"
         "  app TEXT NOT NULL,"
         "  created_at INTEGER NOT NULL);"},
        {2,
         "CREATE TABLE news_revision (revision INTEGER NOT NULL);"
         "INSERT INTO news_revision VALUES (0);"
         "CREATE TRIGGER news_added AFTER INSERT ON news BEGIN UPDATE news_revision SET revision = revision + 1; END;"
         "CREATE TRIGGER news_changed AFTER UPDATE ON news BEGIN UPDATE news_revision SET revision = revision + 1; END;"
         "CREATE TRIGGER news_removed AFTER DELETE ON news BEGIN UPDATE news_revision SET revision = revision + 1; "
         "END;"},
    };
    return steps;
}

// Here the trigger fires once per statement, so deleting three rows raises the revision by 1. The
// $$ quotes let the function body hold semicolons, and RETURN NULL is fine because the result of
// an AFTER trigger is ignored.
const std::vector<Migration>& postgresMigrations() {
    static const std::vector<Migration> steps = {
        {1,
         "CREATE TABLE news ("
         "  id BIGSERIAL PRIMARY KEY,"
         "  game_id BYTEA NOT NULL DEFAULT '',"
         "  platform INTEGER NOT NULL DEFAULT -1,"
         "  from_launch BIGINT NOT NULL DEFAULT 0,"
         "  to_launch BIGINT NOT NULL DEFAULT -1,"
         "  text BYTEA NOT NULL,"
         "  link BYTEA);"
         "CREATE TABLE ratings ("
         "  id BIGSERIAL PRIMARY KEY,"
         "  rating INTEGER NOT NULL CHECK (rating BETWEEN 1 AND 5),"
         "  user_id BYTEA NOT NULL,"
         "  app BYTEA NOT NULL,"
         "  created_at BIGINT NOT NULL);"},
        {2,
         "CREATE TABLE news_revision (revision BIGINT NOT NULL);"
         "INSERT INTO news_revision VALUES (0);"
         "CREATE FUNCTION news_changed() RETURNS trigger LANGUAGE plpgsql AS "
         "  $$BEGIN UPDATE news_revision SET revision = revision + 1; RETURN NULL; END$$;"
         "CREATE TRIGGER news_changed AFTER INSERT OR UPDATE OR DELETE ON news"
         "  FOR EACH STATEMENT EXECUTE FUNCTION news_changed();"},
    };
    return steps;
}

}  // namespace services
