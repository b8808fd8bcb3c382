// The registry of string tables: one map per module, filled at start-up, read from any thread.
#include "platform/resources.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::resources {
namespace {

struct Slot {
    std::string_view text;
    std::string_view owner;
};

struct Registry {
    std::shared_mutex mutex;
    std::unordered_map<uint32_t, Slot> strings[2];
    std::unordered_set<const StringEntry *> added[2];
    std::list<std::string> owners[2]; // stable storage for the owners' names, in order
};

Registry &registry()
{
    static Registry r;
    return r;
}

const char *moduleName(Module module)
{
    return module == Module::Program ? "the program" : "the support library";
}

} // namespace

void addStrings(Module module, std::string_view owner, std::span<const StringEntry> table)
{
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    auto &added = r.added[size_t(module)];
    if (added.count(table.data()))
        return;
    // The owner names its table in the errors: one name, one table.
    const auto &owners = r.owners[size_t(module)];
    if (std::find(owners.begin(), owners.end(), owner) != owners.end())
        throw std::logic_error(std::string(moduleName(module)) + " has two string tables named " + std::string(owner));
    auto &strings = r.strings[size_t(module)];
    // Check the whole table first, so that a refused table leaves nothing behind.
    auto refuse = [&](uint32_t id, std::string_view other) {
        throw std::logic_error("string " + std::to_string(id) + " of " + moduleName(module) +
                               " is given by both " + std::string(other) + " and " + std::string(owner));
    };
    std::unordered_set<uint32_t> seen;
    for (const StringEntry &e : table) {
        if (auto it = strings.find(e.id); it != strings.end())
            refuse(e.id, it->second.owner);
        if (!seen.insert(e.id).second)
            refuse(e.id, owner);
    }
    std::string_view ownerName = r.owners[size_t(module)].emplace_back(owner);
    for (const StringEntry &e : table)
        strings.emplace(e.id, Slot{e.text, ownerName});
    added.insert(table.data());
}

std::optional<std::string_view> findText(uint32_t id, Module module)
{
    Registry &r = registry();
    std::shared_lock lock(r.mutex);
    const auto &strings = r.strings[size_t(module)];
    auto it = strings.find(id);
    if (it == strings.end())
        return std::nullopt;
    return it->second.text;
}

std::string_view text(uint32_t id, Module module)
{
    return findText(id, module).value_or(std::string_view());
}

std::string fill(std::string_view text, std::initializer_list<std::string_view> args)
{
    const std::vector<std::string_view> list(args);
    size_t nextInOrder = 0;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "{}") == 0 && nextInOrder < list.size()) {
            out += list[nextInOrder++];
            ++i;
            continue;
        }
        if (text[i] == '%' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (next >= '1' && next <= '9') {
                const size_t n = size_t(next - '1');
                if (n < list.size())
                    out += list[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string format(uint32_t id, std::initializer_list<std::string_view> args, Module module)
{
    return fill(text(id, module), args);
}

} // namespace platform::resources
