// A thin owner of one SQLite connection and its prepared statements, so that the stores built
// on SQLite (the registry) read as SQL and not as handle bookkeeping. Every failure throws
// SqliteError with the database file, what was being done and SQLite's own message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteError : public std::runtime_error {
public:
    SqliteError(const std::string &what, int code) : std::runtime_error(what), m_code(code) {}
    // SQLite's primary result code (SQLITE_BUSY, SQLITE_READONLY, ...).
    int code() const { return m_code; }

private:
    int m_code;
};

class SqliteDb;

// One prepared statement. Binding starts again at parameter 1 after every reset.
class SqliteStmt {
public:
    SqliteStmt(SqliteDb &db, std::string_view sql);
    ~SqliteStmt();
    SqliteStmt(const SqliteStmt &) = delete;
    SqliteStmt &operator=(const SqliteStmt &) = delete;

    SqliteStmt &bind(int64_t v);
    SqliteStmt &bind(std::string_view text);
    SqliteStmt &bind(std::span<const uint8_t> blob);

    // Steps once: true while a row is ready. The statement resets itself after its last row.
    bool step();
    // Steps a statement that returns no rows, then resets it.
    void run();
    void reset();

    int64_t integer(int col) const;
    std::string text(int col) const;
    std::vector<uint8_t> blob(int col) const;

private:
    SqliteDb &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_next = 1;
};

class SqliteDb {
public:
    enum class Mode { ReadOnly, ReadWriteCreate };

    SqliteDb(const std::filesystem::path &file, Mode mode);
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;

    void exec(const char *sql);
    int64_t lastInsertId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    bool inTransaction() const;
    bool readOnly() const { return m_readOnly; }
    const std::filesystem::path &file() const { return m_file; }

    [[noreturn]] void fail(std::string_view doing, int rc) const;

private:
    friend class SqliteStmt;
    sqlite3 *m_db = nullptr;
    std::filesystem::path m_file;
    bool m_readOnly;
};

} // namespace platform
