// One host the work station has used: how to reach it (network, modem or serial line) and
// what was seen at its last use, with its two one-line text forms (key text and usage text)
// that are written and read back field by field.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <string>
#include <string_view>

class QSC_INET_API CHostEntry {
public:
    CHostEntry();
    explicit CHostEntry(const CHostEntry *source);
    CHostEntry(const CHostEntry &) = default;
    CHostEntry &operator=(const CHostEntry &) = default;
    virtual ~CHostEntry();

    void DlftSetup();

    // Key text ("C:\NAME=..., IP=..., PORT=...") or its display form; stored in out.
    const std::string &FormatHostName(std::string &out, bool display = false) const;
    // Fills the fields the key text names; false for an empty text.
    bool SetHostFromName(std::string_view text);

    // Usage text ("Ver=3.05, LastAccess=..., Count=..., MfgSerial=...") or its display form.
    const std::string &FormatHostData(std::string &out, bool display = false) const;
    // Fills the fields the usage text names; false for an empty text. A date the calendar
    // cannot hold leaves the last access as it was.
    bool SetHostFromData(std::string_view text);

    // -1, 0 or 1 by three keys in the order of the mode: 0 last access, version, count;
    // 1 count, version, last access; otherwise version, count, last access. 1 without other.
    int CompareHostData(const CHostEntry *other, uint16_t mode) const;

    std::string m_strAcc;
    std::string m_strURL;
    std::string m_strName;
    std::string m_strAddress; // IP address or host name; telephone number of a modem host
    uint16_t m_wPort = 0;
    uint32_t m_bModem = 0;
    uint16_t m_wComPort = 0; // 0: not on a serial line
    std::string m_strPhBook;
    std::string m_strDevice;
    uint16_t m_wVer = 0; // major * 100 + minor
    int64_t m_tLastAccess = 0;
    uint32_t m_dwCount = 0;
    std::string m_strMfgSerial;
};
