// The web update's product records; see CProduct.h.
#include "CProduct.h"

#include "support/AppName.h"
#include "support/AuxFormat.h"
#include "support/CWork4WTS.h"
#include "support/KbdLayout.h"
#include "support/RegStore.h"
#include "support/UpdateList.h"

#include <QUrl>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <strings.h>

namespace {

bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool isSha256Hex(const std::string &text)
{
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string safeName(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_'))
            c = '_';
    return out;
}

// "US" or "SP" by the keyboard, before "relnotes" and "description".
std::string languagePrefix()
{
    std::string kbd;
    GetKbd(&kbd);
    return kbd.find("SP") != std::string::npos ? "SP" : "US";
}

} // namespace

CProduct::CProduct(std::string_view app) : m_app(app.empty() ? support::callerAppName() : std::string(app)) {}

CProduct::CProduct(std::string_view app, std::string_view name, const support::web::UpdateList *list)
    : CProduct(app)
{
    m_name = name;
    RetrieveData(list);
}

std::string CProduct::readText(std::string_view value) const
{
    char buf[200] = {};
    uint32_t length = sizeof buf;
    if (!GetProductEntry(m_name, value, buf, length, m_app))
        return {};
    buf[sizeof buf - 1] = 0;
    return buf;
}

uint32_t CProduct::readNumber(std::string_view value) const
{
    uint32_t number = 0;
    uint32_t length = sizeof number;
    return GetProductEntry(m_name, value, &number, length, m_app) ? number : 0;
}

void CProduct::writeText(std::string_view value, std::string_view text) const
{
    const std::string copy(text);
    SetProductEntry(m_name, value, copy.c_str(), 0, REG_SZ, m_app);
}

void CProduct::writeNumber(std::string_view value, uint32_t number) const
{
    SetProductEntry(m_name, value, &number, sizeof number, REG_DWORD, m_app);
}

void CProduct::LoadProduct()
{
    if (m_name.empty())
        return;
    m_version = readNumber("Version");
    m_date = readText("Date");
    m_size = readNumber("Size");
    m_sha256 = readText("SHA256");
    m_download = readText("Download");
    m_relNotes = readText("Release Notes");
    m_description = readText("Description");
    const std::string status = readText("Upgrade Status");
    m_status = kPrompt;
    for (int i = 0; i <= kRefused; ++i)
        if (sameText(status, kStatusNames[i]))
            m_status = Status(i);
    m_platform = sameText(readText("Platform"), "ORVEX") ? kOrvex : kWindows;
    const std::string country = readText("Country");
    m_country = country.empty() ? "all" : country;
}

void CProduct::SaveProduct() const
{
    if (m_name.empty())
        return;
    writeNumber("Version", m_version);
    writeText("Date", m_date);
    writeNumber("Size", m_size);
    writeText("SHA256", m_sha256);
    writeText("Download", m_download);
    writeText("Release Notes", m_relNotes);
    writeText("Description", m_description);
    SaveStatus();
    writeText("Platform", m_platform == kOrvex ? "ORVEX" : "Windows");
    writeText("Country", m_country);
}

void CProduct::SaveStatus() const
{
    if (!m_name.empty())
        writeText("Upgrade Status", kStatusNames[m_status <= kRefused ? m_status : kPrompt]);
}

void CProduct::ChangeStatus(Status status)
{
    m_status = status;
    SaveStatus();
}

void CProduct::ResetStatus(std::string_view product, std::string_view app)
{
    CProduct p(app);
    p.m_name = product;
    p.ChangeStatus(kComplete);
}

bool CProduct::LoadDLoadData(int &code)
{
    if (m_app.empty() || m_name.empty())
        return false;
    uint32_t stored = 0;
    uint32_t length = sizeof stored;
    if (!GetProductEntry(m_name, "DLoad_RCode", &stored, length, m_app))
        return false;
    code = int(stored);
    m_message = readText("DLoad_Msg");
    return true;
}

void CProduct::SaveDLoadData(bool posted, int code)
{
    if (posted) {
        RemoveProductEntry(m_name, "DLoad_RCode", m_app);
        RemoveProductEntry(m_name, "DLoad_Msg", m_app);
        return;
    }
    writeNumber("DLoad_RCode", uint32_t(code));
    writeText("DLoad_Msg", m_message.substr(0, 199));
}

bool CProduct::SetCountryAvailability()
{
    std::string kbd;
    GetKbd(&kbd);
    if (!m_country.empty() && m_country[0] == '!')
        m_bCountryOk = !sameText(std::string_view(m_country).substr(1), kbd);
    else
        m_bCountryOk = sameText(m_country, "All") || sameText(m_country, kbd);
    return m_bCountryOk;
}

bool CProduct::IsNewer() const { return IsVersionNewer(m_version, m_installed); }

bool CProduct::IsProductAvailable() const
{
    if (!IsNewer() || !m_bCountryOk)
        return false;
    // A host-platform product cannot be installed by the work station.
    return (m_platform == kWindows || m_bOtherPlatformAllowed) && m_size > 0 && isSha256Hex(m_sha256);
}

const char *CProduct::GetProdType()
{
    if (m_platform != kWindows && m_platform != kOrvex)
        m_platform = kWindows;
    return m_platform == kOrvex ? "ORVEX" : "Windows";
}

bool CProduct::SetupLocalName(std::string_view url)
{
    m_localFile.clear();
    const QUrl u(QString::fromUtf8(url.data(), qsizetype(url.size())));
    const std::string file = u.isValid() ? u.fileName().toStdString() : std::string();
    if (file.empty())
        return false;
    std::string temp;
    if (CWork4WTS::GetTempPathA(4096, temp) == 0 || temp.empty())
        return false;
    m_localFile = temp + safeName(m_name) + "-" + safeName(file);
    return true;
}

std::string CProduct::VersionText() const
{
    std::string out;
    return FmtVersionStr(m_version, out);
}

bool CProduct::readList(const support::web::UpdateList &list)
{
    if (list.Text(m_name, "version").empty() && list.Text(m_name, "download").empty())
        return false;
    const uint32_t offered = uint32_t(list.Number(m_name, "version", 0));
    if (offered != m_version) {
        m_version = offered;
        ChangeStatus(kPrompt);
    }
    const std::string date = list.Text(m_name, "date");
    if (!date.empty()) {
        // DD-MM-YYYY: the year after the last '-', the month after the one before it.
        const size_t yearDash = date.rfind('-');
        const size_t monthDash = yearDash == std::string::npos ? std::string::npos : date.rfind('-', yearDash - 1);
        if (monthDash != std::string::npos && yearDash > 0) {
            std::tm tm{};
            tm.tm_mday = std::atoi(date.c_str());
            tm.tm_mon = std::atoi(date.c_str() + monthDash + 1) - 1;
            tm.tm_year = std::atoi(date.c_str() + yearDash + 1) - 1900;
            tm.tm_hour = 12;
            tm.tm_isdst = -1;
            FmtDateStr(std::mktime(&tm), m_date, true);
        }
    }
    m_size = uint32_t(list.Number(m_name, "size", 0));
    m_sha256 = list.Text(m_name, "sha256");
    for (char &c : m_sha256)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string lang = languagePrefix();
    auto replace = [&](std::string &member, const std::string &key) {
        if (std::string v = list.Text(m_name, key); !v.empty())
            member = v;
    };
    replace(m_download, "download");
    replace(m_relNotes, lang + "_relnotes");
    replace(m_description, lang + "_description");
    const std::string platform = list.Text(m_name, "platform");
    if (sameText(platform, "Windows"))
        m_platform = kWindows;
    else if (sameText(platform, "ORVEX"))
        m_platform = kOrvex;
    const std::string country = list.Text(m_name, "country");
    m_country = country.empty() ? "all" : country;
    return true;
}

bool CProduct::RetrieveData(const support::web::UpdateList *list)
{
    LoadProduct();
    if (list)
        readList(*list);
    m_bSelected = m_status != kRefused;
    SetCountryAvailability();
    m_installed = LoadZAVProductVersion(m_name, GetProdType());
    SetupLocalName(m_download);
    return true;
}
