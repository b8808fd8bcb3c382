// Exported session functions: choosing and probing servers, login and logout, connection
// options, errors and the trace switch.
#include "qdb_api.h"

#include "dbclient/ClientList.h"
#include "dbclient/Discovery.h"
#include "dbclient/HostAddress.h"
#include "dbclient/Trace.h"

#include <cstdio>
#include <cstring>
#include <new>

using namespace qdb;

namespace {

// The library's version; a server is supported when its version has the same high byte.
constexpr int32_t QDBAPI_VER = 0x1260;

// Connection options record.
constexpr size_t kOptionByte1 = 0, kOptionDate = 1, kOptionByte3 = 2, kOptionNoConversion = 3;

uint8_t dateOptionCode(uint8_t order)
{
    switch (order) {
    case 0:
        return kDateMonthDayYear;
    case 2:
        return kDateYearMonthDay;
    default:
        return kDateDayMonthYear;
    }
}

// Ends the session. A server that refuses keeps it; one that cannot be asked any more has
// lost it, so the context no longer claims one.
int32_t logout(CClientData &c, std::initializer_list<Arg> args)
{
    if (!c.loggedIn())
        return QDB_OK;
    c.SendPkt(kClassDatabase, kFunLogout, std::span(args.begin(), args.size()));
    if (c.ret_val == QDB_OK || !c.answered)
        c.user_id = -1;
    return c.ret_val;
}

// The login of QDB_Init and Q_Run: user name and password converted for the server, then any
// further arguments; a new session starts with an empty database cache. The server judges
// every login: a session still open is ended first, never taken for the new one.
int32_t login(CClientData &c, const char *user, const char *password, const Arg *extra,
              size_t extraCount, const char *who)
{
    if (c.loggedIn()) {
        logout(c, {});
        c.user_id = -1;
    }
    std::string u = c.toServer(user), p = c.toServer(password);
    Arg args[4] = {Arg::text(u.c_str()), Arg::text(p.c_str())};
    for (size_t i = 0; i < extraCount; ++i)
        args[2 + i] = extra[i];
    int32_t rc = c.SendPkt(kClassDatabase, kFunLogin, std::span(args, 2 + extraCount));
    trace::line("%s: session %d user '%s' rc=%d\n", who, c.user_id, user ? user : "", rc);
    if (rc == QDB_OK) {
        c.slots.reset();
        int32_t version = 0;
        if (c.request(kQuery, kFunVersion, {Arg::filledValue(&version)}) == QDB_OK &&
            ((version >> 8) & 0xFF) != ((QDBAPI_VER >> 8) & 0xFF))
            rc = QDB_VERSION_UNSUPPORTED;
    }
    c.ret_val = rc;
    return rc;
}

int32_t getError(int32_t code, char *text)
{
    return withClient([&](CClientData &c) -> int32_t {
        constexpr int32_t kErrorTextSize = 129;
        int32_t rc = c.request(kQuery, 120, {Arg::value(code), Arg::filled(text, kErrorTextSize)});
        if (c.answered && text)
            c.fromServer(std::span(reinterpret_cast<uint8_t *>(text), kErrorTextSize));
        return rc;
    });
}

} // namespace

int32_t QDB_SelHost(const char *host)
{
    if (!host || !*host || std::strlen(host) > QDB_HOST_NAME_MAX)
        return QDB_FAILURE;
    std::unique_ptr<CClientData> c(new (std::nothrow) CClientData);
    if (!c) {
        trace::line("QDB_SelHost SALE( QDB_NO_MEMORY)\n");
        return QDB_NO_MEMORY;
    }
    HostAddress target;
    if (parseHost(host, QDB_HOST_NAME_MAX, target) != QDB_OK)
        return QDB_FAILURE;
    c->hostName = target.host;
    c->server = target.address;
    c->port = target.port;
    if (probeServer(host, c->lastError) != QDB_SERVER_ACTIVE)
        return QDB_SERVER_NOT_FOUND;
    AddClient(std::move(c));
    return QDB_OK;
}

int32_t QDB_IsActive(const char *host)
{
    return withClient([&](CClientData &c) -> int32_t { return probeServer(host, c.lastError); });
}

int32_t QDB_GetServers(char **servers, int32_t maxServers, int32_t port)
{
    if (CClientData *c = currentClient())
        return findServers(servers, maxServers, port, c->lastError);
    std::unique_ptr<CClientData> temporary(new (std::nothrow) CClientData);
    if (!temporary)
        return QDB_FAILURE;
    return findServers(servers, maxServers, port, temporary->lastError);
}

int32_t QDB_Stop(const char *host)
{
    int32_t lastError = 0;
    int32_t rc = stopServer(host, lastError);
    if (CClientData *c = currentClient(); c && lastError)
        c->lastError = lastError;
    return rc;
}

int32_t QDB_Init(const char *user, const char *password)
{
    return withClient([&](CClientData &c) -> int32_t { return login(c, user, password, nullptr, 0, "QDB_Init"); });
}

int32_t Q_Run(const char *user, const char *password, char *data, int32_t dataLength,
              int32_t *version)
{
    return withClient([&](CClientData &c) -> int32_t {
        c.Client_Type |= kCatalogueLogin;
        Arg extra[2] = {Arg::filled(data, dataLength), Arg::filledValue(version)};
        return login(c, user, password, extra, 2, "Q_Run");
    });
}

int32_t QDB_Finish(void)
{
    return withClient([](CClientData &c) -> int32_t { return logout(c, {}); });
}

int32_t Q_NoRun(char *data, int32_t dataLength)
{
    return withClient([&](CClientData &c) -> int32_t { return logout(c, {Arg::filled(data, dataLength)}); });
}

int32_t QDB_Connection(int32_t mode)
{
    return withClient([&](CClientData &c) -> int32_t {
        if (c.loggedIn())
            return QDB_FAILURE;
        c.Client_Type &= uint16_t(~kConnectionModeBits);
        if (mode == 1)
            c.Client_Type |= kConnectionMode1;
        else if (mode == 2)
            c.Client_Type |= kConnectionMode2;
        return QDB_OK;
    });
}

int32_t SetConnectionOptions(const uint8_t *options)
{
    return withClient([&](CClientData &c) -> int32_t {
        if (!options)
            return QDB_INVALID_ARGUMENT;
        c.option1 = options[kOptionByte1];
        c.client_dateopt = dateOptionCode(options[kOptionDate]);
        c.option3 = options[kOptionByte3];
        if (options[kOptionNoConversion])
            c.Client_Type |= kNoConversion;
        return QDB_OK;
    });
}

int32_t QDB_GetHost(char *host)
{
    return withClient([&](CClientData &c) -> int32_t {
        if (c.hostName.empty())
            return QDB_FAILURE;
        if (!host)
            return QDB_INVALID_ARGUMENT;
        std::memcpy(host, c.hostName.c_str(), c.hostName.size() + 1);
        return QDB_OK;
    });
}

int32_t QDB_TCPError(char *message)
{
    return withClient([&](CClientData &c) -> int32_t {
        if (message)
            std::sprintf(message, "(%d) WinSock Error !", c.lastError);
        return c.lastError;
    });
}

int32_t QDB_GetVersion(int32_t *version)
{
    return call(kQuery, kFunVersion, {Arg::filledValue(version)});
}

int32_t Q_GetError(int32_t code, char *text) { return getError(code, text); }
int32_t QDB_GetError(int32_t code, char *text) { return getError(code, text); }

int32_t QDB_SetTimeout(int32_t milliseconds) { return setWaitLimitMs(milliseconds); }

int32_t SetDebugTempPath(int32_t traceOn, const char *traceFolder, const char *tempFolder)
{
    return trace::setDebugTempPath(traceOn, traceFolder, tempFolder);
}
