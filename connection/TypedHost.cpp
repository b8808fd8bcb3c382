// Connection texts and dotted addresses; see TypedHost.h.
#include "connection/TypedHost.h"

#include "connection/HostResolver.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace connection {

namespace {

// Splits a typed connection text into account, host, port and address, and turns host names into
// dotted addresses. ParseHostSpec peels the text from the left: account up to the at sign, port
// after the colon, then the host, which is a serial port, a dotted address or a name to resolve.
// The pieces are views into the caller's text until they are copied into the result.
std::string_view trimBlanks(std::string_view s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Reads digits up to the first other character: "3256x" gives 3256 and "70000" is capped at 65535.
// Without a leading digit, or beyond the range of unsigned, from_chars leaves value at 0.
uint16_t leadingNumber(std::string_view s)
{
    unsigned value = 0;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return uint16_t(std::min(value, 0xFFFFu));
}

bool isSerialPortName(std::string_view host)
{
    return host.size() > 3 && std::toupper(static_cast<unsigned char>(host[0])) == 'C' &&
           std::toupper(static_cast<unsigned char>(host[1])) == 'O' &&
           std::toupper(static_cast<unsigned char>(host[2])) == 'M' &&
           std::isdigit(static_cast<unsigned char>(host[3]));
}

} // namespace

std::optional<std::string> ResolveToAddressText(const std::string &name)
{
    const std::optional<HostEntry> entry = HostResolver::ResolveHostName(name);
    if (!entry || entry->addresses.empty())
        return std::nullopt;
    return addressText(entry->addresses.front());
}

uint32_t ParseIPAddress(std::string_view text)
{
    if (text.empty() || text.find_first_not_of("0123456789.:") != std::string_view::npos)
        return kNoAddress;
    return parseAddress(std::string(text)).value_or(kNoAddress);
}

bool ParseHostSpec(std::string_view text, CHostTarget &out, bool resolve, uint16_t defaultPort,
                   const HostNameResolver &resolver)
{
    // The result is reset before text is read, so text must not view a string inside out.
    out = CHostTarget{};
    std::string_view rest = trimBlanks(text);
    if (rest.empty())
        return false;
    if (const size_t at = rest.find('@'); at != std::string_view::npos) {
        const std::string_view account = rest.substr(0, at);
        const size_t colon = account.find(':');
        out.user = std::string(account.substr(0, colon));
        if (colon != std::string_view::npos)
            out.password = std::string(account.substr(colon + 1));
        rest = rest.substr(at + 1);
        if (rest.empty())
            return false;
    }
    out.port = defaultPort;
    // "joe:pw@com3:9600" leaves "com3:9600" here, which becomes port 9600, host "COM3" and comPort
    // 3.
    if (const size_t colon = rest.find(':'); colon != std::string_view::npos) {
        out.port = leadingNumber(rest.substr(colon + 1));
        rest = rest.substr(0, colon);
    }
    out.host = std::string(rest);
    if (isSerialPortName(out.host)) {
        out.comPort = leadingNumber(rest.substr(3));
        std::transform(out.host.begin(), out.host.end(), out.host.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
        return true;
    }
    if (ParseIPAddress(out.host) != kNoAddress) {
        out.address = out.host;
        return true;
    }
    // Success with an empty address: the name is left for the caller to resolve.
    if (!resolve)
        return true;
    const std::optional<std::string> address = resolver ? resolver(out.host) : ResolveToAddressText(out.host);
    if (!address)
        return false;
    out.address = *address;
    return true;
}

} // namespace connection
