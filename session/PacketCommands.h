// The command codes of the host's packet protocol and their names for traces and captions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace session {

namespace cmd {
inline constexpr int16_t WHO = 100, START = 101, STOP = 102, WHERE = 103, CONNECT = 104, LIGHT = 105,
                         SC_OPEN = 108, SC_CLOSE = 109, SC_LOCATE = 110, SC_READ = 111, SC_WRITE = 112,
                         SC_CREATE = 113, CREATE = 400, OPEN = 401, READ = 402, WRITE = 403, CLOSE = 404,
                         FIND = 405, FIND_NEXT = 406, SIZE = 407, READBLOCK = 409, WRITEBLOCK = 410,
                         DIR_READ = 411, ERASE = 412, SESSIONLIST = 413, NEWSTART = 500, TCP_READ = 501,
                         TCP_WRITE = 502, TCP_XFER_NOTIFY = 503, FILEEXIST = 504, APPEND = 505,
                         RECONNECT = 506, ENCRYPT = 507, START_DWM = 508, CMD_EXEC_ORVEX = 509,
                         CMD_PRS_READ = 801, CMD_PRS_WRITE = 802, CMD_PRS_XFER_NOTIFY = 803,
                         CMD_PRS_FILEEXIST = 804, CMD_PRS_APPEND = 805, CMD_PRS_OPEN = 806,
                         CMD_PRS_CLOSE = 807, CMD_PRS_CREATE = 808, CMD_PRS_ERASE = 809;
// The command word of an error answer.
inline constexpr int16_t ERROR_ANSWER = -1;
} // namespace cmd

// The name of a code, "Unknown" for one the protocol does not list.
std::string_view commandName(int16_t code);
// "Packet #%u(0x%02x)-<name>", kept for the life of the process.
const std::string &packetCaption(int16_t code);

} // namespace session
