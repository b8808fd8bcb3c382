// Session support over the Linux answers of LinuxFacts; see CWork4WTS.h.
#include "support/CWork4WTS.h"

#include "support/AuxPaths.h"
#include "support/CMapInstance.h"
#include "support/LibraryBoxes.h"
#include "support/LinuxFacts.h"
#include "support/StrPrintf.h"

#include "platform/bytes.h"
#include "platform/paths.h"

#include <chrono>
#include <mutex>
#include <random>
#include <span>

namespace facts = support::linux_facts;

std::string CWork4WTS::m_szInitialProgram;
std::string CWork4WTS::m_szApplicationName;
std::string CWork4WTS::m_szWorkingDirectory;
std::string CWork4WTS::m_szOEMId;
uint32_t CWork4WTS::m_dwSessionId = 0;
std::string CWork4WTS::m_szUserName;
std::string CWork4WTS::m_szWinStationName;
std::string CWork4WTS::m_szDomainName;
int32_t CWork4WTS::m_nConnectState = 0;
uint32_t CWork4WTS::m_dwClientBuildNumber = 0;
std::string CWork4WTS::m_szClientName;
std::string CWork4WTS::m_szClientDirectory;
uint16_t CWork4WTS::m_wClientProductId = 0;
uint32_t CWork4WTS::m_dwClientHardwareId = 0;
WtsClientAddress CWork4WTS::m_wtsClientAddress;
WtsClientDisplay CWork4WTS::m_wtsClientDisplay;
uint16_t CWork4WTS::m_wClientProtocolType = 0;
uint32_t CWork4WTS::m_dwInit = 0;

namespace {

constexpr int kClientTableSize = 2048;
constexpr uint32_t kAfInet = 2;
constexpr uint16_t kProtocolConsole = 0, kProtocolRemote = 2;

// Rows are filled from the main thread, but traces may ask for the temporary folder from any.
std::recursive_mutex g_infoMutex;

std::string text(std::span<const uint8_t> b)
{
    platform::LeReader r(b);
    return r.text(b.size());
}

struct InfoRow {
    int infoClass;
    const char *name;
    size_t size; // 0: a text
    void (*store)(std::span<const uint8_t>);
};

// One row per information class, in class order; the mask bit of a row is 1 << class.
const InfoRow kRows[CWork4WTS::kInfoRows] = {
    {0, "WTSInitialProgram", 0, [](auto b) { CWork4WTS::m_szInitialProgram = text(b); }},
    {1, "WTSApplicationName", 0, [](auto b) { CWork4WTS::m_szApplicationName = text(b); }},
    {2, "WTSWorkingDirectory", 0, [](auto b) { CWork4WTS::m_szWorkingDirectory = text(b); }},
    {3, "WTSOEMId", 0, [](auto b) { CWork4WTS::m_szOEMId = text(b); }},
    {4, "WTSSessionId", 4, [](auto b) { CWork4WTS::m_dwSessionId = platform::loadLe32(b.data()); }},
    {5, "WTSUserName", 0, [](auto b) { CWork4WTS::m_szUserName = text(b); }},
    {6, "WTSWinStationName", 0, [](auto b) { CWork4WTS::m_szWinStationName = text(b); }},
    {7, "WTSDomainName", 0, [](auto b) { CWork4WTS::m_szDomainName = text(b); }},
    {8, "WTSConnectState", 4, [](auto b) { CWork4WTS::m_nConnectState = int32_t(platform::loadLe32(b.data())); }},
    {9, "WTSClientBuildNumber", 4, [](auto b) { CWork4WTS::m_dwClientBuildNumber = platform::loadLe32(b.data()); }},
    {10, "WTSClientName", 0, [](auto b) { CWork4WTS::m_szClientName = text(b); }},
    {11, "WTSClientDirectory", 0, [](auto b) { CWork4WTS::m_szClientDirectory = text(b); }},
    {12, "WTSClientProductId", 2, [](auto b) { CWork4WTS::m_wClientProductId = platform::loadLe16(b.data()); }},
    {13, "WTSClientHardwareId", 4, [](auto b) { CWork4WTS::m_dwClientHardwareId = platform::loadLe32(b.data()); }},
    {14, "WTSClientAddress", 24,
     [](auto b) {
         platform::LeReader r(b);
         CWork4WTS::m_wtsClientAddress.family = r.u32();
         auto addr = r.bytes(20);
         std::copy(addr.begin(), addr.end(), CWork4WTS::m_wtsClientAddress.address.begin());
     }},
    {15, "WTSClientDisplay", 12,
     [](auto b) {
         platform::LeReader r(b);
         CWork4WTS::m_wtsClientDisplay.width = r.u32();
         CWork4WTS::m_wtsClientDisplay.height = r.u32();
         CWork4WTS::m_wtsClientDisplay.colorDepth = r.u32();
     }},
    {16, "WTSClientProtocolType", 2, [](auto b) { CWork4WTS::m_wClientProtocolType = platform::loadLe16(b.data()); }},
};

std::vector<uint8_t> textBytes(const std::string &s)
{
    std::vector<uint8_t> b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

template <typename T> std::vector<uint8_t> le(T v)
{
    std::vector<uint8_t> b;
    platform::LeWriter w(b);
    if constexpr (sizeof(T) == 2)
        w.u16(uint16_t(v));
    else
        w.u32(uint32_t(v));
    return b;
}

// What Linux answers for each class: the login session, its user and its SSH client.
std::optional<std::vector<uint8_t>> systemQuery(int infoClass)
{
    const bool remote = facts::isRemoteLogin();
    switch (infoClass) {
    case 0: return textBytes(facts::executablePath());
    case 1: return textBytes(std::filesystem::path(facts::executablePath()).filename().string());
    case 2: return textBytes(facts::currentFolder());
    case 3: return textBytes("");
    case 4: {
        auto id = facts::loginSessionId();
        if (!id)
            return std::nullopt;
        return le(*id);
    }
    case 5: return textBytes(facts::userName());
    case 6: return textBytes(remote ? "SSH" : "Console");
    case 7: return textBytes(facts::hostName());
    case 8: return le(uint32_t(0)); // active
    case 9: return le(uint32_t(0));
    case 10: return textBytes(remote ? facts::remoteClientName() : facts::hostName());
    case 11: return textBytes("");
    case 12: return le(uint16_t(0));
    case 13: return le(uint32_t(0));
    case 14: {
        std::vector<uint8_t> b;
        platform::LeWriter w(b);
        auto ip = facts::remoteClientIPv4();
        w.u32(ip ? kAfInet : 0);
        w.zeros(2); // the port, as the Windows record keeps it before the address
        if (ip)
            w.bytes(*ip);
        else
            w.zeros(4);
        w.zeros(14);
        return b;
    }
    case 15: return std::vector<uint8_t>(12, 0); // no display is known to a library without widgets
    case 16: return le(remote ? kProtocolRemote : kProtocolConsole);
    default: return std::nullopt;
    }
}

const char *familyName(uint32_t family)
{
    switch (family) {
    case 2: return "AF_INET";
    case 6: return "AF_IPX";
    case 17: return "AF_NETBIOS";
    default: return "AF_UNSPEC";
    }
}

bool fetchRows(uint32_t mask, CWork4WTS::QueryFn query)
{
    bool result = false;
    for (int row = 0; row < CWork4WTS::kInfoRows; ++row) {
        if (!(mask & (1u << row)))
            continue;
        result = CWork4WTS::GetClientInfo(query, row);
        if (result)
            CWork4WTS::m_dwInit |= 1u << row;
    }
    return result;
}

} // namespace

CWork4WTS::CWork4WTS() : m_pClientSessions(std::make_unique<CMapInstance>("WTS_Clients", kClientTableSize, true)) {}

CWork4WTS::~CWork4WTS() = default;

bool CWork4WTS::IsTerminalServicesEnabled()
{
    return false;
}

bool CWork4WTS::ValidateProductSuite(std::string_view)
{
    return false; // no product-suite list exists on Linux
}

bool CWork4WTS::IsWTS_Client()
{
    return facts::isRemoteLogin();
}

bool CWork4WTS::GetClientInfo(uint32_t mask)
{
    return GetClientInfo(mask, systemQuery);
}

bool CWork4WTS::GetClientInfo(uint32_t mask, QueryFn query)
{
    std::lock_guard lock(g_infoMutex);
    if ((m_dwInit & mask) == mask)
        return true;
    return fetchRows(mask, query);
}

bool CWork4WTS::GetClientInfo(QueryFn query, int row)
{
    if (!query || row < 0 || row >= kInfoRows)
        return false;
    auto answer = query(kRows[row].infoClass);
    if (!answer)
        return false;
    std::lock_guard lock(g_infoMutex);
    if (kRows[row].size == 0 || answer->size() == kRows[row].size)
        kRows[row].store(*answer);
    return true;
}

bool CWork4WTS::GetSessionId(uint32_t *id)
{
    if (!id)
        return false;
    std::lock_guard lock(g_infoMutex);
    if (!GetClientInfo(kSessionIdBit))
        return false;
    *id = m_dwSessionId;
    return true;
}

std::string &CWork4WTS::SubDir4WTSClient(std::string &path)
{
    uint32_t session = 0;
    if (path.empty() || !GetSessionId(&session))
        return path;
    EndingBSlash(path, true);
    path += StrPrintf("WTS_%u", session);
    EndingBSlash(path, true);
    ExpandPath(path);
    return path;
}

size_t CWork4WTS::GetTempPathA(size_t size, std::string &out)
{
    std::string path;
    try {
        path = platform::paths::runtimeDir().string();
    } catch (const std::exception &) {
        return 0;
    }
    EndingBSlash(path, true);
    SubDir4WTSClient(path);
    if (path.size() >= size)
        return 0;
    out = path;
    return path.size();
}

bool CWork4WTS::SetClientId(uint16_t *id, int strict)
{
    const bool remote = IsWTS_Client();
    if (!remote && !IsTerminalServicesEnabled()) {
        if (id)
            *id = 0;
        return true;
    }
    if (!id || !m_pClientSessions)
        return false;
    uint32_t session = 0;
    if (!remote || !GetSessionId(&session))
        session = 0;
    *id = uint16_t(session);
    return m_pClientSessions->GetMemPtr() || strict != 1;
}

bool CWork4WTS::ResetClientId(uint16_t)
{
    if (IsWTS_Client() || IsTerminalServicesEnabled())
        return m_pClientSessions != nullptr;
    return true;
}

bool CWork4WTS::UuidCreateSequential(Uuid &uuid, long *status)
{
    if (!status)
        return false;
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    // RFC 4122 version 1: 100 ns ticks since 15 October 1582, a random clock sequence and the
    // adapter's address as the node.
    const uint64_t kGregorianOffset = 0x01B21DD213814000ull;
    const uint64_t ticks = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count() / 100)
        + kGregorianOffset;
    std::vector<uint8_t> b;
    platform::LeWriter w(b);
    w.u32(uint32_t(ticks));
    w.u16(uint16_t(ticks >> 32));
    w.u16(uint16_t(((ticks >> 48) & 0x0fff) | 0x1000));
    const uint64_t random = rng();
    w.u8(uint8_t(0x80 | ((random >> 8) & 0x3f)));
    w.u8(uint8_t(random));
    auto node = facts::adapterAddress();
    if (node) {
        w.bytes(*node);
        *status = kRpcOk;
    } else {
        for (int i = 0; i < 6; ++i)
            w.u8(uint8_t(random >> (16 + 8 * i)));
        b[10] |= 0x01; // a multicast bit marks a node that is no adapter address
        *status = kRpcNoAddress;
    }
    std::copy(b.begin(), b.end(), uuid.begin());
    return true;
}

long CWork4WTS::UuidCreate(Uuid &uuid)
{
    long status = kRpcOk;
    UuidCreateSequential(uuid, &status);
    return status;
}

void CWork4WTS::GetAllClientInfo(std::string &t)
{
    {
        std::lock_guard lock(g_infoMutex);
        fetchRows(kAllInfo, systemQuery);
    }
    t += StrPrintf("\nInitialProgram='%s'", m_szInitialProgram.c_str());
    t += StrPrintf("\nApplicationName='%s'", m_szApplicationName.c_str());
    t += StrPrintf("\nOEMId='%s'", m_szOEMId.c_str());
    t += StrPrintf("\ndwSessionId='%08x'(%u)", m_dwSessionId, m_dwSessionId);
    t += StrPrintf("\nUserName='%s'", m_szUserName.c_str());
    t += StrPrintf("\nWinStationName='%s'", m_szWinStationName.c_str());
    t += StrPrintf("\nDomainName='%s'", m_szDomainName.c_str());
    t += StrPrintf("\nConnectState='%u'", unsigned(m_nConnectState));
    t += StrPrintf("\nClientBuildNumber='%08x'(%u)", m_dwClientBuildNumber, m_dwClientBuildNumber);
    t += StrPrintf("\nClientName='%s'", m_szClientName.c_str());
    t += StrPrintf("\nWorkingDirectory='%s'", m_szWorkingDirectory.c_str());
    t += StrPrintf("\nClientDirectory='%s'", m_szClientDirectory.c_str());
    t += StrPrintf("\nClientProductId='%04x'(%u)", unsigned(m_wClientProductId), unsigned(m_wClientProductId));
    t += StrPrintf("\nClientHardwareId='%08x'(%u)", m_dwClientHardwareId, m_dwClientHardwareId);
    std::string address;
    for (uint8_t b : m_wtsClientAddress.address)
        address += StrPrintf(" %02x", unsigned(b));
    t += StrPrintf("\nClientAddress: (%s) [%s]", familyName(m_wtsClientAddress.family), address.c_str());
    t += StrPrintf("\nClientDisplay: (w=%u, h=%u, colorDepth=%u)", m_wtsClientDisplay.width,
                   m_wtsClientDisplay.height, m_wtsClientDisplay.colorDepth);
    t += StrPrintf("\nClientProtocolType='%04x'(%u)", unsigned(m_wClientProtocolType),
                   unsigned(m_wClientProtocolType));
}

void CWork4WTS::ShowAllClientInfo()
{
    std::string text;
    GetAllClientInfo(text);
    ShowLibraryBox(text, msgbox::kOk);
}

void CWork4WTS::ShowAllWTSClients()
{
    std::string text;
    if (!IsWTS_Client() && !IsTerminalServicesEnabled())
        text = "Not WTS client";
    if (m_pClientSessions)
        m_pClientSessions->CountInstances(&text);
    else
        text = "Memory problems: m_pClientSessions=NULL";
    ShowLibraryBox(text, msgbox::kOk);
}
