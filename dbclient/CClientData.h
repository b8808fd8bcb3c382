// The client context of one calling thread: the server's address, the session, the database
// cache and the last results, and the request exchange with the server.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <netinet/in.h>
#include <span>
#include <string>
#include <vector>

#include "dbclient/Arg.h"
#include "dbclient/DatabaseSlots.h"
#include "dbclient/Wire.h"

namespace qdb {

// Client_Type bits.
constexpr uint16_t kClientTypeInitial = 3;
constexpr uint16_t kConnectionModeBits = 0x00F0;
constexpr uint16_t kConnectionMode1 = 0x0010, kConnectionMode2 = 0x0020;
constexpr uint16_t kCatalogueLogin = 0x0100;
constexpr uint16_t kNoConversion = 0x0200;

// client_dateopt values.
constexpr uint8_t kDateMonthDayYear = 0x10, kDateDayMonthYear = 0x20, kDateYearMonthDay = 0x40;

// Function numbers the library itself looks at.
constexpr int32_t kFunLogin = 0, kFunLogout = 1, kFunVersion = 2;

// Local files moved by the streams that follow a request.
struct StreamFiles {
    std::string send;    // uploaded after the packet (command flag 0x4000)
    std::string receive; // written by the download or SQL result stream
};

class CClientData {
public:
    CClientData();
    virtual ~CClientData();
    CClientData(const CClientData &) = delete;
    CClientData &operator=(const CClientData &) = delete;

    // 1000 when a session is open. There is no automatic login: a program logs in with
    // QDB_Init or Q_Run before its requests.
    int32_t InitPkt();
    // The exchange: packet, streams, answer. Returns 1000 when it succeeded (the server's
    // verdict is then in ret_val), the server's value for login and logout, or 2001, 2003,
    // 2004, 2016 with ret_val 2001.
    int32_t SendPkt(uint16_t command, int32_t funId, std::span<const Arg> args,
                    const StreamFiles &files = {});
    // InitPkt, then SendPkt; returns ret_val, or InitPkt's refusal.
    int32_t request(uint16_t command, int32_t funId, std::initializer_list<Arg> args,
                    const StreamFiles &files = {});

    // Texts on their way to and from the server's character set, unless switched off.
    std::string toServer(const char *text) const;
    void fromServer(std::span<uint8_t> text) const;

    bool loggedIn() const { return user_id != -1; }

    std::string hostName;
    sockaddr_in server {};
    int port = 0;
    int cli_sock = -1;
    uint16_t Client_Type = kClientTypeInitial;
    int32_t user_id = -1;
    int32_t ret_val = QDB_FAILURE;
    uint8_t option1 = 0, client_dateopt = kDateDayMonthYear, option3 = 0;
    int32_t lastError = 0;
    bool answered = false; // the last exchange's answer arrived whole
    DatabaseSlots slots;
    std::vector<uint8_t> fieldBuffer; // values read with size -2
    uint32_t m_ThreadId = 0;
    uint32_t processId = 0;

private:
    bool MustOpenSocket() const;
    bool MustCloseSocket(int32_t funId) const;
    int32_t fail(int32_t result, int error);
    void closeSocket();
    int32_t connectServer();
    int32_t exchange(uint16_t command, int32_t funId, std::span<const Arg> args,
                     const StreamFiles &files, int32_t &returnValue);
    int32_t readVerdict(int32_t &returnValue);
    int32_t readWholeAnswer(int32_t funId, std::span<const Arg> args, std::vector<uint8_t> &packet,
                            int32_t &returnValue);
    int64_t _SendFile(const std::string &path);
    int64_t _ReceiveFile(const std::string &path);
    int64_t _ReceiveSQL(const std::string &path);
};

} // namespace qdb
