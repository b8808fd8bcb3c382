// Form-encoded post bodies; see PostBody.h.
#include "support/PostBody.h"

#include "support/CHostEntry.h"

#include <strings.h>

namespace support::web {

std::string FormEscape(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

void FormBody::AddField(std::string_view name, std::string_view value, std::string_view second)
{
    if (name.empty() || value.empty())
        return;
    std::string full(value);
    if (!second.empty() && (second.size() != value.size() || strncasecmp(second.data(), value.data(), value.size()) != 0))
        full += " (" + std::string(second) + ")";
    if (!m_text.empty())
        m_text += '&';
    m_text += FormEscape(name) + "=" + FormEscape(full);
}

void FormBody::AddContact(const ContactData &contact, std::string_view keyboard, const ContactData &defaults)
{
    AddField("Na", contact.name, defaults.name);
    AddField("Co", contact.company, defaults.company);
    AddField("Em", contact.email, defaults.email);
    AddField("Ci", contact.city);
    AddField("CC", contact.country, keyboard);
}

void FormBody::AddHostPair(std::string_view label, const CHostEntry *host)
{
    if (!host)
        return;
    std::string usage, key;
    AddField(label, host->FormatHostData(usage, true));
    AddField(std::string(label) + "(Name)", host->FormatHostName(key, true));
}

} // namespace support::web
