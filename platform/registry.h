// The registry the program keeps its settings in: two roots of keys (backslash paths) holding
// typed values. HKEY_CURRENT_USER is one SQLite database per user in the config folder;
// HKEY_USERS (whose ".DEFAULT" tree holds the machine-wide defaults) is a second database in
// the machine folder that only an administrator may write. Several processes may write at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegRoot { CurrentUser, Users };

// The numbers are those of the registry files and tools the values travel through.
enum class RegType : uint32_t { Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, MultiSz = 7 };

struct RegValue {
    RegType type = RegType::Binary;
    std::vector<uint8_t> data;

    // A text value stored with its terminating zero, as the registry keeps texts.
    static RegValue text(std::string_view s, RegType type = RegType::Sz);
    static RegValue dword(uint32_t v);
    static RegValue binary(std::span<const uint8_t> bytes);

    // The text up to the first zero of an Sz or ExpandSz value; nothing for other types.
    std::optional<std::string> asText() const;
    // A Dword value of exactly four bytes; nothing otherwise.
    std::optional<uint32_t> asDword() const;

    bool operator==(const RegValue &) const = default;
};

struct RegNamedValue {
    std::string name;
    RegValue value;
};

// What a caller sizes its buffers from.
struct RegKeyInfo {
    size_t subkeys = 0;
    size_t values = 0;
    size_t maxSubkeyName = 0;  // bytes, without a terminating zero
    size_t maxValueName = 0;   // bytes, without a terminating zero
    size_t maxValueData = 0;   // bytes
};

// A store that could not be opened, read or written; the text names the database file, the
// key and the value concerned.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Key paths are backslash-separated names below a root; the empty path is the root itself.
// Names of keys and values compare without regard to the case of ASCII letters and keep the
// case in which they were first written. Subkeys enumerate in name order, values in the order
// they were first written. A missing key or value is an empty answer, never an error; a path
// with an empty component ("a\\b", "\a") is rejected with std::invalid_argument.
class Registry {
public:
    // The process-wide registry: <configDir>/registry.db and <machineDir>/registry.db.
    static Registry &shared();

    // The machine database is opened for writing only where the file system lets this user
    // write it; a missing one reads as empty until a writer creates it.
    Registry(std::filesystem::path userDb, std::filesystem::path machineDb);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    bool keyExists(RegRoot root, std::string_view key);
    // Creates the key and every missing key above it.
    void createKey(RegRoot root, std::string_view key);
    // Deletes a key without subkeys and its values. False when it is missing or has subkeys.
    bool deleteKey(RegRoot root, std::string_view key);
    // Deletes a key with everything below it. False when it is missing.
    bool deleteTree(RegRoot root, std::string_view key);

    std::optional<RegValue> value(RegRoot root, std::string_view key, std::string_view name);
    // Creates the key when missing. The empty name is the key's unnamed default value.
    void setValue(RegRoot root, std::string_view key, std::string_view name, const RegValue &value);
    // False when the key or the value is missing.
    bool deleteValue(RegRoot root, std::string_view key, std::string_view name);

    // Direct subkeys and values; empty for a missing key.
    std::vector<std::string> subkeys(RegRoot root, std::string_view key);
    std::vector<RegNamedValue> values(RegRoot root, std::string_view key);
    std::optional<RegKeyInfo> info(RegRoot root, std::string_view key);

    // Runs body as one transaction of the root's database: calls it makes on this registry for
    // the same root see each other and no other writer, and all of their writes land or none
    // does (an exception from body undoes them and passes on). For a read-change-write that
    // must not lose another process's update.
    void atomically(RegRoot root, const std::function<void()> &body);

private:
    class Store;
    // The root's store when it has something to read, else null.
    Store *readable(RegRoot root);
    // The root's store opened for writing; throws when this user may not write it.
    Store &writable(RegRoot root);

    std::recursive_mutex m_mutex;
    std::unique_ptr<Store> m_user;
    std::unique_ptr<Store> m_machine;
};

} // namespace platform
