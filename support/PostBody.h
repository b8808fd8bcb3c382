// The bodies the web update posts to the maker, form-encoded (application/x-www-form-
// urlencoded): the update request before the first download and one result per download.
// They carry what the user typed into the update form, what the run did, the hosts the user
// connected to and a description of the machine; they go only where the user allows posts.
#pragma once

#include "support/QscInetExport.h"

#include <string>
#include <string_view>

class CHostEntry;

namespace support::web {

// The user's contact data of the update form.
struct ContactData {
    std::string email, name, company, city, country;
    bool empty() const { return email.empty() && name.empty() && company.empty() && city.empty() && country.empty(); }
};

// Every byte but letters, digits and "-._~" as %XX, so '&', '=', '+' and blanks in a value
// never split or change a field.
QSC_INET_API std::string FormEscape(std::string_view text);

class QSC_INET_API FormBody {
public:
    // Nothing for an empty name or value; the value followed by " (second)" when a second value
    // is given and differs from it whatever the case.
    void AddField(std::string_view name, std::string_view value, std::string_view second = {});
    // "Na", "Co", "Em" (each with the machine's default as second value), "Ci" and "CC" (with
    // the keyboard code as second value).
    void AddContact(const ContactData &contact, std::string_view keyboard, const ContactData &defaults);
    // A host in two fields: the label with its usage text and "<label>(Name)" with its key
    // text, both as shown to a user. Nothing without a host.
    void AddHostPair(std::string_view label, const CHostEntry *host);
    const std::string &text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace support::web
