// The program's texts by number, in place of a resource library: each subsystem keeps its
// own constexpr table of (number, English text) in its own file and adds it at start-up;
// lookups find the text by number. The program and the support library number their
// resources independently, so each has its own set.
//
// Tables are added by an explicit call (a subsystem's register function run from start-up or
// from a test), not by static constructors: an object file of a static library that nothing
// references is never linked, and its table would vanish without a word.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::resources {

enum class Module { Program, Support };

struct StringEntry {
    uint32_t id;
    std::string_view text;
};

// For a static_assert beside each table.
constexpr bool idsAreUnique(std::span<const StringEntry> table)
{
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            if (table[i].id == table[j].id)
                return false;
    return true;
}

// Adds a table that lives for the whole run (its texts are not copied); owner names the
// subsystem in errors. Adding the same table again does nothing; another table under an owner
// the module has, or a number given twice, by another table of the module or within this one,
// throws std::logic_error naming the owner (and the number), and the table is not added.
void addStrings(Module module, std::string_view owner, std::span<const StringEntry> table);

// The text of a number; nullopt when no table gives it.
std::optional<std::string_view> findText(uint32_t id, Module module = Module::Program);
// The text of a number, empty when no table gives it.
std::string_view text(uint32_t id, Module module = Module::Program);
// The one way a text's placeholders are filled, whichever of the two forms the text was
// written in: each "{}" takes the next argument, each "%1" ... "%9" the argument of that
// number, and "%%" is one '%'. A "{}" without its argument stays, a "%n" without one is left
// out; an argument is never read for placeholders itself. (Texts written as printf formats, "%s" and "%d", go
// through the printf-style formatter of the subsystem that owns them, never through this.)
std::string fill(std::string_view text, std::initializer_list<std::string_view> args);
// The text of a number, filled.
std::string format(uint32_t id, std::initializer_list<std::string_view> args, Module module = Module::Program);

} // namespace platform::resources
