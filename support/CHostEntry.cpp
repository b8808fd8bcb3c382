// Host record text forms; see CHostEntry.h.
#include "support/CHostEntry.h"

#include "support/AuxStrings.h"
#include "support/StrPrintf.h"

#include <cstdio>
#include <ctime>

namespace {

// Six unsigned numbers separated as in "d/m/y h:m:s"; false when not all six are there.
bool readDateFields(const std::string &text, unsigned (&f)[6])
{
    return std::sscanf(text.c_str(), "%u/%u/%u %u:%u:%u", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) == 6;
}

// The local time of the fields, or false when the calendar cannot hold them.
bool localTime(unsigned day, unsigned month, unsigned year, unsigned hour, unsigned minute,
               unsigned second, int64_t &out)
{
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23
        || minute > 59 || second > 59)
        return false;
    struct tm t {};
    t.tm_mday = int(day);
    t.tm_mon = int(month) - 1;
    t.tm_year = int(year) - 1900;
    t.tm_hour = int(hour);
    t.tm_min = int(minute);
    t.tm_sec = int(second);
    t.tm_isdst = -1;
    time_t v = std::mktime(&t);
    if (v == time_t(-1))
        return false;
    out = v;
    return true;
}

int compareKey(uint32_t mine, uint32_t theirs)
{
    return mine > theirs ? 1 : mine < theirs ? -1 : 0;
}

} // namespace

CHostEntry::CHostEntry() = default;

CHostEntry::CHostEntry(const CHostEntry *source)
{
    if (source)
        *this = *source;
}

CHostEntry::~CHostEntry() = default;

void CHostEntry::DlftSetup()
{
    *this = CHostEntry();
}

const std::string &CHostEntry::FormatHostName(std::string &out, bool display) const
{
    if (m_bModem)
        out = StrPrintf(display ? "NAME (%s), PHONE (%s), DEVICE (%s), PHBOOK (%s)"
                             : "C:\\NAME=%s, PHONE=%s, DEVICE=%s, PHBOOK=%s",
                     m_strName.c_str(), m_strAddress.c_str(), m_strDevice.c_str(), m_strPhBook.c_str());
    else if (m_wComPort)
        out = StrPrintf(display ? "COM%u" : "C:\\COM=%u", unsigned(m_wComPort));
    else {
        out = StrPrintf(display ? "NAME (%s), IP (%s), PORT%d" : "C:\\NAME=%s, IP=%s, PORT=%d",
                     m_strName.c_str(), m_strAddress.c_str(), int(m_wPort));
        if (!m_strURL.empty())
            out += StrPrintf(display ? ", URL (%s)" : ", URL=%s", m_strURL.c_str());
    }
    if (!m_strAcc.empty())
        out += StrPrintf(display ? ", ACC (%s)" : ", ACC=%s", m_strAcc.c_str());
    return out;
}

bool CHostEntry::SetHostFromName(std::string_view text)
{
    if (text.empty())
        return false;
    std::string v;
    if (ExtractFromStr(text, "NAME=", v))
        m_strName = v;
    if (ExtractFromStr(text, "ACC=", v))
        m_strAcc = v;
    if (ExtractFromStr(text, "IP=", v)) {
        m_strAddress = v;
        if (ExtractFromStr(text, "PORT=", v))
            m_wPort = uint16_t(ReadStoredNumber(v));
        if (ExtractFromStr(text, "URL=", v))
            m_strURL = v;
    } else if (ExtractFromStr(text, "PHONE=", v)) {
        m_strAddress = v;
        m_bModem = 1;
        if (ExtractFromStr(text, "DEVICE=", v))
            m_strDevice = v;
        if (ExtractFromStr(text, "PHBOOK=", v))
            m_strPhBook = v;
    } else if (ExtractFromStr(text, "COM=", v)) {
        m_wComPort = uint16_t(ReadStoredNumber(v));
    }
    return true;
}

const std::string &CHostEntry::FormatHostData(std::string &out, bool display) const
{
    char when[64] = {};
    time_t t = time_t(m_tLastAccess);
    struct tm local {};
    if (::localtime_r(&t, &local))
        std::strftime(when, sizeof when, "%d/%m/%Y %H:%M:%S", &local);
    out = StrPrintf(display ? "Ver (%u.%02u), LastAccess (%s), Count (%u), MfgSerial (%s)"
                         : "Ver=%u.%02u, LastAccess=%s, Count=%u, MfgSerial=%s",
                 unsigned(m_wVer / 100), unsigned(m_wVer % 100), when, unsigned(m_dwCount),
                 m_strMfgSerial.c_str());
    return out;
}

bool CHostEntry::SetHostFromData(std::string_view text)
{
    if (text.empty())
        return false;
    std::string v;
    if (ExtractFromStr(text, "Ver=", v)) {
        unsigned major = 0, minor = 0;
        // A version written without its minor part counts as minor 0.
        std::sscanf(v.c_str(), "%u.%2u", &major, &minor);
        m_wVer = uint16_t(major * 100 + minor);
    }
    unsigned f[6] = {};
    if (ExtractFromStr(text, "LastAccess=", v)) {
        if (readDateFields(v, f))
            localTime(f[0], f[1], f[2], f[3], f[4], f[5], m_tLastAccess);
    } else if (ExtractFromStr(text, "Last=", v)) {
        // The older form: month first and a two-digit year.
        if (readDateFields(v, f)) {
            unsigned year = f[2] < 100 ? f[2] + (f[2] <= 38 ? 2000 : 1900) : f[2];
            localTime(f[1], f[0], year, f[3], f[4], f[5], m_tLastAccess);
        }
    }
    if (ExtractFromStr(text, "Count=", v))
        m_dwCount = ReadAutoBaseNumber(v);
    if (ExtractFromStr(text, "MfgSerial=", v))
        m_strMfgSerial = v;
    return true;
}

int CHostEntry::CompareHostData(const CHostEntry *other, uint16_t mode) const
{
    if (!other)
        return 1;
    const uint32_t access[2] = {uint32_t(m_tLastAccess), uint32_t(other->m_tLastAccess)};
    const uint32_t version[2] = {m_wVer, other->m_wVer};
    const uint32_t count[2] = {m_dwCount, other->m_dwCount};
    const uint32_t *order[3];
    if (mode == 0)
        order[0] = access, order[1] = version, order[2] = count;
    else if (mode == 1)
        order[0] = count, order[1] = version, order[2] = access;
    else
        order[0] = version, order[1] = count, order[2] = access;
    for (const uint32_t *key : order)
        if (int c = compareKey(key[0], key[1]))
            return c;
    return 0;
}
