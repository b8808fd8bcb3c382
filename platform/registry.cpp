// The registry over two SQLite databases. Keys form a tree of (parent, name) rows, values hang
// off their key's row; every write is one immediate transaction so that concurrent writers
// queue behind the busy time-out instead of overwriting each other.
#include "platform/registry.h"

#include "platform/bytes.h"
#include "platform/paths.h"
#include "platform/sqlitedb.h"

#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr const char *kDbFileName = "registry.db";
// Long enough to outlast another instance saving all of its settings.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kSchemaVersion = 1;
// Key 0 is the root; it has no row.
constexpr int64_t kRootId = 0;

constexpr const char *kSchema = R"(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL COLLATE NOCASE,
  UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS vals(
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL,
  name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, name));
)";

using KeyPath = std::vector<std::string_view>;

KeyPath splitKey(std::string_view key)
{
    KeyPath parts;
    if (key.empty())
        return parts;
    for (size_t start = 0;;) {
        size_t end = key.find('\\', start);
        std::string_view part = key.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty())
            throw std::invalid_argument("registry key path \"" + std::string(key) +
                                        "\" has an empty key name");
        parts.push_back(part);
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::string describe(RegRoot root, std::string_view key)
{
    std::string s = root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_USERS";
    if (!key.empty())
        s.append("\\").append(key);
    return s;
}

std::string describe(RegRoot root, std::string_view key, std::string_view name)
{
    return "value \"" + std::string(name) + "\" of " + describe(root, key);
}

bool canWrite(const fs::path &p) { return ::access(p.c_str(), W_OK) == 0; }

// Runs f, naming what failed in front of the store's own error.
template <class What, class F>
auto guarded(What &&what, F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const SqliteError &e) {
        throw RegistryError(what() + ": " + e.what());
    } catch (const RegistryError &e) {
        throw RegistryError(what() + ": " + e.what());
    }
}

} // namespace

RegValue RegValue::text(std::string_view s, RegType type)
{
    RegValue v{type, std::vector<uint8_t>(s.begin(), s.end())};
    v.data.push_back(0);
    return v;
}

RegValue RegValue::dword(uint32_t n)
{
    RegValue v{RegType::Dword, std::vector<uint8_t>(4)};
    storeLe32(v.data.data(), n);
    return v;
}

RegValue RegValue::binary(std::span<const uint8_t> bytes)
{
    return RegValue{RegType::Binary, std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

std::optional<std::string> RegValue::asText() const
{
    if (type != RegType::Sz && type != RegType::ExpandSz)
        return std::nullopt;
    return std::string(data.begin(), std::find(data.begin(), data.end(), uint8_t(0)));
}

std::optional<uint32_t> RegValue::asDword() const
{
    if (type != RegType::Dword || data.size() != 4)
        return std::nullopt;
    return loadLe32(data.data());
}

// One database: its connection, its prepared statements and whether the calls made under the
// registry's lock are inside a transaction already.
class Registry::Store {
public:
    // The per-user store journals in WAL mode so that readers never wait for a writer. The
    // machine store keeps a rollback journal: a WAL database cannot be opened by a reader
    // that may not create its side files, which is every normal user of /etc.
    enum class Kind { User, Machine };

    Store(fs::path file, Kind kind) : m_file(std::move(file)), m_kind(kind) {}

    // False when there is nothing to read: no machine database, or one without tables yet.
    bool openForRead()
    {
        if (!m_db) {
            if (m_kind == Kind::Machine && !fs::exists(m_file))
                return false;
            bool rw = m_kind == Kind::User ||
                      (canWrite(m_file) && canWrite(m_file.parent_path()));
            open(rw);
        }
        return m_sql != nullptr;
    }

    void openForWrite()
    {
        if (!m_db) {
            if (m_kind == Kind::Machine && !fs::exists(m_file)) {
                std::error_code ec;
                fs::create_directories(m_file.parent_path(), ec);
            }
            open(true);
        }
        if (m_db->readOnly())
            throw RegistryError(m_file.string() + ": the machine-wide registry is read-only "
                                                  "for this user");
    }

    template <class F>
    auto read(F &&f)
    {
        return transaction("BEGIN", std::forward<F>(f));
    }
    template <class F>
    auto write(F &&f)
    {
        return transaction("BEGIN IMMEDIATE", std::forward<F>(f));
    }

    std::optional<int64_t> find(const KeyPath &path)
    {
        if (isLastFound(path))
            return m_lastFoundId;
        int64_t id = kRootId;
        for (std::string_view name : path) {
            auto &st = m_sql->findChild;
            st.bind(id).bind(name);
            bool found = st.step();
            id = found ? st.integer(0) : -1;
            st.reset();
            if (!found)
                return std::nullopt;
        }
        keepLastFound(path, id);
        return id;
    }

    int64_t ensure(const KeyPath &path)
    {
        if (isLastFound(path))
            return m_lastFoundId;
        int64_t id = kRootId;
        for (std::string_view name : path) {
            auto &st = m_sql->findChild;
            st.bind(id).bind(name);
            if (st.step()) {
                id = st.integer(0);
                st.reset();
                continue;
            }
            m_sql->insertKey.bind(id).bind(name).run();
            id = m_db->lastInsertId();
        }
        keepLastFound(path, id);
        return id;
    }

    std::optional<RegValue> value(int64_t key, std::string_view name)
    {
        auto &st = m_sql->selectValue;
        st.bind(key).bind(name);
        if (!st.step())
            return std::nullopt;
        RegValue v{RegType(st.integer(0)), st.blob(1)};
        st.reset();
        return v;
    }

    void setValue(int64_t key, std::string_view name, const RegValue &v)
    {
        m_sql->upsertValue.bind(key).bind(name).bind(int64_t(v.type)).bind(std::span(v.data)).run();
    }

    bool deleteValue(int64_t key, std::string_view name)
    {
        m_sql->deleteValue.bind(key).bind(name).run();
        return m_db->changes() > 0;
    }

    bool hasSubkeys(int64_t key)
    {
        auto &st = m_sql->firstChild;
        bool any = st.bind(key).step();
        st.reset();
        return any;
    }

    // Walks the tree here: a recursive query builds two temporary tables, each with a page
    // cache of its own, on every call.
    void deleteTree(int64_t key)
    {
        forgetLastFound();
        std::vector<int64_t> pending{key};
        while (!pending.empty()) {
            const int64_t id = pending.back();
            pending.pop_back();
            auto &children = m_sql->childIds.bind(id);
            while (children.step())
                pending.push_back(children.integer(0));
            m_sql->deleteKeyValues.bind(id).run();
            m_sql->deleteKeyRow.bind(id).run();
        }
    }

    std::vector<std::string> subkeys(int64_t key)
    {
        std::vector<std::string> names;
        auto &st = m_sql->listSubkeys.bind(key);
        while (st.step())
            names.push_back(st.text(0));
        return names;
    }

    std::vector<RegNamedValue> values(int64_t key)
    {
        std::vector<RegNamedValue> list;
        auto &st = m_sql->listValues.bind(key);
        while (st.step())
            list.push_back({st.text(0), RegValue{RegType(st.integer(1)), st.blob(2)}});
        return list;
    }

    RegKeyInfo info(int64_t key)
    {
        RegKeyInfo info;
        auto &k = m_sql->subkeyInfo.bind(key);
        if (k.step()) {
            info.subkeys = size_t(k.integer(0));
            info.maxSubkeyName = size_t(k.integer(1));
            k.reset();
        }
        auto &v = m_sql->valueInfo.bind(key);
        if (v.step()) {
            info.values = size_t(v.integer(0));
            info.maxValueName = size_t(v.integer(1));
            info.maxValueData = size_t(v.integer(2));
            v.reset();
        }
        return info;
    }

private:
    struct Statements {
        explicit Statements(SqliteDb &db)
            : findChild(db, "SELECT id FROM keys WHERE parent = ? AND name = ?"),
              firstChild(db, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1"),
              insertKey(db, "INSERT INTO keys(parent, name) VALUES(?, ?)"),
              selectValue(db, "SELECT type, data FROM vals WHERE key = ? AND name = ?"),
              // A rewritten value keeps its name's first spelling and its place in the order.
              upsertValue(db, "INSERT INTO vals(key, name, type, data) VALUES(?, ?, ?, ?) "
                              "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, "
                              "data = excluded.data"),
              deleteValue(db, "DELETE FROM vals WHERE key = ? AND name = ?"),
              childIds(db, "SELECT id FROM keys WHERE parent = ?"),
              deleteKeyValues(db, "DELETE FROM vals WHERE key = ?"),
              deleteKeyRow(db, "DELETE FROM keys WHERE id = ?"),
              listSubkeys(db, "SELECT name FROM keys WHERE parent = ? ORDER BY name"),
              listValues(db, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id"),
              subkeyInfo(db, "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0) "
                             "FROM keys WHERE parent = ?"),
              valueInfo(db, "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))), 0), "
                            "coalesce(max(length(data)), 0) FROM vals WHERE key = ?")
        {
        }
        SqliteStmt findChild, firstChild, insertKey, selectValue, upsertValue, deleteValue,
            childIds, deleteKeyValues, deleteKeyRow, listSubkeys, listValues, subkeyInfo, valueInfo;
    };

    void open(bool rw)
    {
        // SQLite gives its journal and WAL files the mode of the database file, so a user's
        // store starts as an empty private file before SQLite sees it.
        if (m_kind == Kind::User) {
            int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
        auto db = std::make_unique<SqliteDb>(
            m_file, rw ? SqliteDb::Mode::ReadWriteCreate : SqliteDb::Mode::ReadOnly);
        db->exec(("PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs)).c_str());
        if (rw)
            prepareForWriting(*db);
        int version = schemaVersion(*db);
        if (version > kSchemaVersion)
            throw RegistryError(m_file.string() + ": registry format " + std::to_string(version) +
                                " is newer than this program's " + std::to_string(kSchemaVersion));
        m_db = std::move(db);
        if (version == kSchemaVersion)
            m_sql = std::make_unique<Statements>(*m_db);
    }

    void prepareForWriting(SqliteDb &db)
    {
        if (m_kind == Kind::User) {
            switchToWal(db);
            // WAL commits stay consistent after a crash; a power failure may lose the last
            // few, which settings can afford for commits that need no fsync each.
            db.exec("PRAGMA synchronous = NORMAL");
        }
        db.exec("BEGIN IMMEDIATE");
        try {
            if (schemaVersion(db) <= kSchemaVersion) {
                db.exec(kSchema);
                db.exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
            }
            db.exec("COMMIT");
        } catch (...) {
            rollbackQuietly(db);
            throw;
        }
    }

    // Switching a database to WAL needs it alone for a moment, and SQLite answers "locked" at
    // once instead of calling the busy handler: wait here as a write would.
    static void switchToWal(SqliteDb &db)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        for (;;) {
            try {
                db.exec("PRAGMA journal_mode = WAL");
                return;
            } catch (const SqliteError &e) {
                if (e.code() != SQLITE_BUSY || std::chrono::steady_clock::now() >= giveUp)
                    throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static int schemaVersion(SqliteDb &db)
    {
        SqliteStmt st(db, "PRAGMA user_version");
        int v = st.step() ? int(st.integer(0)) : 0;
        st.reset();
        return v;
    }

    static void rollbackQuietly(SqliteDb &db)
    {
        // A failed COMMIT may already have ended the transaction; the first error is the one
        // worth reporting.
        if (db.inTransaction()) {
            try {
                db.exec("ROLLBACK");
            } catch (const SqliteError &) {
            }
        }
    }

    // A run of calls in one transaction mostly reads one key after another (a section of the
    // settings): the last key found is kept until the transaction ends or a key is deleted, as
    // no other connection changes what this one sees meanwhile. Each of its names costs a query
    // otherwise.
    bool isLastFound(const KeyPath &path) const
    {
        return m_lastFoundId >= 0 && std::equal(path.begin(), path.end(), m_lastFound.begin(), m_lastFound.end());
    }
    void keepLastFound(const KeyPath &path, int64_t id)
    {
        if (!m_inTransaction)
            return;
        m_lastFound.assign(path.begin(), path.end());
        m_lastFoundId = id;
    }
    void forgetLastFound() { m_lastFoundId = -1; }

    template <class F>
    auto transaction(const char *begin, F &&f) -> decltype(f())
    {
        if (m_inTransaction)
            return f();
        m_db->exec(begin);
        m_inTransaction = true;
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                f();
                commit();
            } else {
                auto result = f();
                commit();
                return result;
            }
        } catch (...) {
            m_inTransaction = false;
            forgetLastFound();
            rollbackQuietly(*m_db);
            throw;
        }
    }

    void commit()
    {
        forgetLastFound();
        m_db->exec("COMMIT");
        m_inTransaction = false;
    }

    fs::path m_file;
    Kind m_kind;
    std::unique_ptr<SqliteDb> m_db;
    std::unique_ptr<Statements> m_sql;  // destroyed before the connection it belongs to
    bool m_inTransaction = false;
    std::vector<std::string> m_lastFound; // the names of the key found last in the transaction
    int64_t m_lastFoundId = -1;           // its id; -1 for none
};

Registry &Registry::shared()
{
    static Registry reg(paths::configDir() / kDbFileName, paths::machineDir() / kDbFileName);
    return reg;
}

Registry::Registry(fs::path userDb, fs::path machineDb)
    : m_user(std::make_unique<Store>(std::move(userDb), Store::Kind::User)),
      m_machine(std::make_unique<Store>(std::move(machineDb), Store::Kind::Machine))
{
}

Registry::~Registry() = default;

Registry::Store *Registry::readable(RegRoot root)
{
    Store &s = root == RegRoot::CurrentUser ? *m_user : *m_machine;
    return s.openForRead() ? &s : nullptr;
}

Registry::Store &Registry::writable(RegRoot root)
{
    Store &s = root == RegRoot::CurrentUser ? *m_user : *m_machine;
    s.openForWrite();
    return s;
}

bool Registry::keyExists(RegRoot root, std::string_view key)
{
    KeyPath path = splitKey(key);
    std::lock_guard lock(m_mutex);
    return guarded([&] { return "cannot read " + describe(root, key); }, [&] {
        Store *s = readable(root);
        return s && s->read([&] { return s->find(path).has_value(); });
    });
}

void Registry::createKey(RegRoot root, std::string_view key)
{
    KeyPath path = splitKey(key);
    std::lock_guard lock(m_mutex);
    guarded([&] { return "cannot create " + describe(root, key); }, [&] {
        Store &s = writable(root);
        s.write([&] { s.ensure(path); });
    });
}

bool Registry::deleteKey(RegRoot root, std::string_view key)
{
    KeyPath path = splitKey(key);
    if (path.empty())
        throw std::invalid_argument("the root of the registry cannot be deleted");
    std::lock_guard lock(m_mutex);
    return guarded([&] { return "cannot delete " + describe(root, key); }, [&] {
        if (!readable(root))
            return false;
        Store &s = writable(root);
        return s.write([&] {
            auto id = s.find(path);
            if (!id || s.hasSubkeys(*id))
                return false;
            s.deleteTree(*id);
            return true;
        });
    });
}

bool Registry::deleteTree(RegRoot root, std::string_view key)
{
    KeyPath path = splitKey(key);
    if (path.empty())
        throw std::invalid_argument("the root of the registry cannot be deleted");
    std::lock_guard lock(m_mutex);
    return guarded([&] { return "cannot delete the tree of " + describe(root, key); }, [&] {
        if (!readable(root))
            return false;
        Store &s = writable(root);
        return s.write([&] {
            auto id = s.find(path);
            if (id)
                s.deleteTree(*id);
            return id.has_value();
        });
    });
}

std::optional<RegValue> Registry::value(RegRoot root, std::string_view key, std::string_view name)
{
    KeyPath path = splitKey(key);
    std::lock_guard lock(m_mutex);
    return guarded([&] { return "cannot read " + describe(root, key, name); }, [&] {
        Store *s = readable(root);
        return s ? s->read([&] {
            auto id = s->find(path);
            return id ? s->value(*id, name) : std::nullopt;
        })
                 : std::nullopt;
    });
}

void Registry::setValue(RegRoot root, std::string_view key, std::string_view name,
                        const RegValue &value)
{
    KeyPath path = splitKey(key);
    std::lock_guard lock(m_mutex);
    guarded([&] { return "cannot write " + describe(root, key, name); }, [&] {
        Store &s = writable(root);
        s.write([&] { s.setValue(s.ensure(path), name, value); });
    });
}

bool Registry::deleteValue(RegRoot root, std::string_view key, std::string_view name)
{
    KeyPath path = splitKey(key);
    std::lock_guard lock(m_mutex);
    return guarded([&] { return "cannot delete " + describe(root, key, name); }, [&] {
        if (!readable(root))
            return false;
        Store &s = writable(root);
        return s.write([&] {
            auto id = s.find(path);
            return id && s.deleteValue(*id, name);
        });
    });
}

std::vector<std::string> Registry::subkeys(RegRoot root, std::string_view key)
{
    KeyPath path = splitKey(key);
    std::lock_guard lock(m_mutex);
    return guarded([&] { return "cannot list the subkeys of " + describe(root, key); }, [&] {
        Store *s = readable(root);
        return s ? s->read([&] {
            auto id = s->find(path);
            return id ? s->subkeys(*id) : std::vector<std::string>();
        })
                 : std::vector<std::string>();
    });
}

std::vector<RegNamedValue> Registry::values(RegRoot root, std::string_view key)
{
    KeyPath path = splitKey(key);
    std::lock_guard lock(m_mutex);
    return guarded([&] { return "cannot list the values of " + describe(root, key); }, [&] {
        Store *s = readable(root);
        return s ? s->read([&] {
            auto id = s->find(path);
            return id ? s->values(*id) : std::vector<RegNamedValue>();
        })
                 : std::vector<RegNamedValue>();
    });
}

std::optional<RegKeyInfo> Registry::info(RegRoot root, std::string_view key)
{
    KeyPath path = splitKey(key);
    std::lock_guard lock(m_mutex);
    return guarded([&] { return "cannot read " + describe(root, key); }, [&] {
        Store *s = readable(root);
        return s ? s->read([&]() -> std::optional<RegKeyInfo> {
            auto id = s->find(path);
            if (!id)
                return std::nullopt;
            return s->info(*id);
        })
                 : std::nullopt;
    });
}

void Registry::atomically(RegRoot root, const std::function<void()> &body)
{
    std::lock_guard lock(m_mutex);
    guarded([&] { return "transaction on " + describe(root, {}) + " failed"; }, [&] {
        Store &s = writable(root);
        s.write(body);
    });
}

} // namespace platform
