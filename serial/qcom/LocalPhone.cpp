/*
 * Loads and stores one registry text value, both functions addressing it through the same section
 * and value name.
 */
#include "serial/qcom/LocalPhone.h"

#include "support/RegStore.h"

#include <array>
#include <cstring>

namespace serial::qcom {
namespace {

constexpr const char *kValue = "Local_Phone";

std::string key()
{
    std::string out;
    return FormSection(out, "General Cfg");
}

} // namespace

std::string GetLocalPhone()
{
    std::array<char, 256> buffer{};
    uint32_t length = buffer.size();
    if (!GetRegistryEntry(key(), kValue, buffer.data(), length))
        return {};
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

bool SetLocalPhone(std::string_view phone)
{
    // A string_view need not end in NUL; the copy does, and the + 1 stores that terminator too.
    const std::string text(phone);
    return SetRegistryEntry(key(), kValue, text.c_str(), uint32_t(text.size() + 1), REG_SZ);
}

} // namespace serial::qcom
