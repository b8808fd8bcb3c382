// Keeps the login sessions of one machine apart: whether this process runs in a remote
// session, the session id, a temporary folder per session, a 16-bit client id and the values
// the system reports about the session and its client.
//
// Linux answers: the session id is the kernel's login session (/proc/self/sessionid, else a
// numeric $XDG_SESSION_ID); a remote session is an SSH login ($SSH_CONNECTION / $SSH_CLIENT);
// there is no terminal-server role, so IsTerminalServicesEnabled is always false. The
// temporary folder is the private runtime folder plus "WTS_<session id>/".
#pragma once

#include "support/QscInetExport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMapInstance;

struct WtsClientAddress {
    uint32_t family = 0; // 2 AF_INET, 6 AF_IPX, 17 AF_NETBIOS, 0 AF_UNSPEC
    std::array<uint8_t, 20> address{};
};

struct WtsClientDisplay {
    uint32_t width = 0, height = 0, colorDepth = 0;
};

using Uuid = std::array<uint8_t, 16>;

// RPC status numbers of a UUID made from the network adapter's address.
inline constexpr long kRpcOk = 0;
inline constexpr long kRpcNoAddress = 1739;   // no network address
inline constexpr long kRpcLocalOnly = 1824;   // unique only on this machine

class QSC_INET_API CWork4WTS {
public:
    // The bytes the system answers for one information class (0 .. 16), or nothing.
    using QueryFn = std::optional<std::vector<uint8_t>> (*)(int infoClass);
    static constexpr int kInfoRows = 17;
    static constexpr uint32_t kAllInfo = (1u << kInfoRows) - 1;
    static constexpr uint32_t kSessionIdBit = 1u << 4;

    CWork4WTS();
    ~CWork4WTS();
    CWork4WTS(const CWork4WTS &) = delete;
    CWork4WTS &operator=(const CWork4WTS &) = delete;

    static bool IsTerminalServicesEnabled();
    static bool ValidateProductSuite(std::string_view suite);
    static bool IsWTS_Client();

    // Fetches the rows of the mask not fetched yet; the result is that of the last row asked.
    static bool GetClientInfo(uint32_t mask);
    static bool GetClientInfo(uint32_t mask, QueryFn query);
    // Queries one row and stores what came back; a fixed-size answer of another length leaves
    // the field as it was. The result is whether the query answered.
    static bool GetClientInfo(QueryFn query, int row);

    static bool GetSessionId(uint32_t *id);
    // Appends "WTS_<id>/" to the folder and creates it, when the session id is known.
    static std::string &SubDir4WTSClient(std::string &path);
    // This session's temporary folder, with a final '/', into out; its length, or 0 (out
    // untouched) when the length is not below size.
    static size_t GetTempPathA(size_t size, std::string &out);

    bool SetClientId(uint16_t *id, int strict);
    bool ResetClientId(uint16_t id);

    // A UUID that carries the network adapter's address in its last six bytes.
    static bool UuidCreateSequential(Uuid &uuid, long *status);
    static long UuidCreate(Uuid &uuid);

    static void GetAllClientInfo(std::string &text);
    static void ShowAllClientInfo();
    void ShowAllWTSClients();

    static std::string m_szInitialProgram;
    static std::string m_szApplicationName;
    static std::string m_szWorkingDirectory;
    static std::string m_szOEMId;
    static uint32_t m_dwSessionId;
    static std::string m_szUserName;
    static std::string m_szWinStationName;
    static std::string m_szDomainName;
    static int32_t m_nConnectState;
    static uint32_t m_dwClientBuildNumber;
    static std::string m_szClientName;
    static std::string m_szClientDirectory;
    static uint16_t m_wClientProductId;
    static uint32_t m_dwClientHardwareId;
    static WtsClientAddress m_wtsClientAddress;
    static WtsClientDisplay m_wtsClientDisplay;
    static uint16_t m_wClientProtocolType;
    static uint32_t m_dwInit;

    std::unique_ptr<CMapInstance> m_pClientSessions;
};
