// SQLite connection and statement owners.
#include "platform/sqlitedb.h"

#include <sqlite3.h>

namespace platform {

SqliteDb::SqliteDb(const std::filesystem::path &file, Mode mode)
    : m_file(file), m_readOnly(mode == Mode::ReadOnly)
{
    int flags = m_readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(file.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqliteError(file.string() + ": cannot open: " + msg, rc);
    }
    sqlite3_extended_result_codes(m_db, 0);
}

SqliteDb::~SqliteDb() { sqlite3_close(m_db); }

void SqliteDb::exec(const char *sql)
{
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(sql, rc);
}

int64_t SqliteDb::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

int SqliteDb::changes() const { return sqlite3_changes(m_db); }

bool SqliteDb::inTransaction() const { return !sqlite3_get_autocommit(m_db); }

void SqliteDb::fail(std::string_view doing, int rc) const
{
    throw SqliteError(m_file.string() + ": " + std::string(doing) + ": " + sqlite3_errmsg(m_db), rc);
}

SqliteStmt::SqliteStmt(SqliteDb &db, std::string_view sql) : m_db(db)
{
    int rc = sqlite3_prepare_v3(db.m_db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        db.fail(sql, rc);
}

SqliteStmt::~SqliteStmt() { sqlite3_finalize(m_stmt); }

SqliteStmt &SqliteStmt::bind(int64_t v)
{
    int rc = sqlite3_bind_int64(m_stmt, m_next++, v);
    if (rc != SQLITE_OK)
        m_db.fail(sqlite3_sql(m_stmt), rc);
    return *this;
}

SqliteStmt &SqliteStmt::bind(std::string_view text)
{
    // The caller's text outlives the step that uses it, so SQLite need not copy it.
    int rc = sqlite3_bind_text64(m_stmt, m_next++, text.data(), text.size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
    if (rc != SQLITE_OK)
        m_db.fail(sqlite3_sql(m_stmt), rc);
    return *this;
}

SqliteStmt &SqliteStmt::bind(std::span<const uint8_t> blob)
{
    // A zero-length blob still binds as a blob, never as NULL.
    static const uint8_t none = 0;
    int rc = sqlite3_bind_blob64(m_stmt, m_next++, blob.empty() ? &none : blob.data(),
                                 blob.size(), SQLITE_STATIC);
    if (rc != SQLITE_OK)
        m_db.fail(sqlite3_sql(m_stmt), rc);
    return *this;
}

bool SqliteStmt::step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_next = 1;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (rc != SQLITE_DONE)
        m_db.fail(sqlite3_sql(m_stmt), rc);
    return false;
}

void SqliteStmt::run()
{
    while (step()) {
    }
}

void SqliteStmt::reset()
{
    m_next = 1;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int64_t SqliteStmt::integer(int col) const { return sqlite3_column_int64(m_stmt, col); }

std::string SqliteStmt::text(int col) const
{
    auto p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(m_stmt, col))) : std::string();
}

std::vector<uint8_t> SqliteStmt::blob(int col) const
{
    auto p = static_cast<const uint8_t *>(sqlite3_column_blob(m_stmt, col));
    return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(m_stmt, col)) : std::vector<uint8_t>();
}

} // namespace platform
