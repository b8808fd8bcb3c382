// The request exchange and the three streams that may follow a request on the connection.
#include "dbclient/CClientData.h"

#include "dbclient/Charset.h"
#include "dbclient/Packet.h"
#include "dbclient/Trace.h"
#include "dbclient/Wire.h"

#include <cerrno>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using platform::loadLe32;
using platform::storeLe32;

namespace qdb {
namespace {

// The user's date order from the locale's date format: the position of day, month and year.
uint8_t dateOrderFromLocale()
{
    locale_t loc = ::newlocale(LC_TIME_MASK, "", locale_t(0));
    if (!loc)
        return kDateDayMonthYear;
    const char *format = ::nl_langinfo_l(D_FMT, loc);
    std::string_view f = format ? format : "";
    size_t day = f.find_first_of("de"), month = f.find_first_of("mbB"),
           year = f.find_first_of("yYC");
    uint8_t order = kDateDayMonthYear;
    if (day != f.npos && month != f.npos && year != f.npos) {
        if (month < day && day < year)
            order = kDateMonthDayYear;
        else if (year < month && month < day)
            order = kDateYearMonthDay;
    }
    ::freelocale(loc);
    return order;
}

// Streams never announce or accept more than the 32-bit size field can say.
constexpr uint64_t kMaxStreamBytes = 0xFFFFFFFFull;

struct FileCloser {
    int fd;
    ~FileCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

CClientData::CClientData()
    : client_dateopt(dateOrderFromLocale()),
      m_ThreadId(uint32_t(::syscall(SYS_gettid))),
      processId(uint32_t(::getpid()))
{
}

CClientData::~CClientData()
{
    if (loggedIn()) {
        int32_t ignored;
        exchange(kClassDatabase, kFunLogout, {}, {}, ignored);
        user_id = -1;
    }
    closeSocket();
}

int32_t CClientData::InitPkt()
{
    if (loggedIn())
        return QDB_OK;
    trace::line("CClientData::InitPkt: no session, the request is not sent\n");
    ret_val = QDB_FAILURE;
    lastError = ENOTCONN;
    return QDB_FAILURE;
}

int32_t CClientData::request(uint16_t command, int32_t funId, std::initializer_list<Arg> args,
                             const StreamFiles &files)
{
    if (InitPkt() != QDB_OK)
        return ret_val;
    int32_t rc = SendPkt(command, funId, std::span(args.begin(), args.size()), files);
    return rc == QDB_OK ? ret_val : rc;
}

std::string CClientData::toServer(const char *text) const
{
    std::string_view t = text ? text : "";
    return (Client_Type & kNoConversion) ? std::string(t) : charset::toHost(t);
}

void CClientData::fromServer(std::span<uint8_t> text) const
{
    if (!(Client_Type & kNoConversion))
        charset::fromHost(text);
}

bool CClientData::MustOpenSocket() const
{
    return !((Client_Type & kConnectionModeBits) && cli_sock >= 0 && loggedIn());
}

bool CClientData::MustCloseSocket(int32_t funId) const
{
    return !((Client_Type & kConnectionModeBits) && funId != kFunLogout);
}

void CClientData::closeSocket()
{
    if (cli_sock >= 0)
        ::close(cli_sock);
    cli_sock = -1;
}

int32_t CClientData::fail(int32_t result, int error)
{
    lastError = error;
    closeSocket();
    ret_val = QDB_FAILURE;
    return result;
}

int32_t CClientData::connectServer()
{
    closeSocket();
    cli_sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (cli_sock < 0) {
        trace::line("SendPkt Error creando socket %d.. \n", errno);
        return fail(QDB_FAILURE, errno);
    }
    IoResult connected = connectWithin(cli_sock, &server, sizeof server);
    if (connected.status != IoStatus::Ok) {
        trace::line("SendPkt Error conectando socket %d... \n", connected.error);
        // A server that cannot be reached is 2016; one that holds the connect is a wait
        // that ran out, as in every other step of the exchange.
        return fail(connected.error == ETIMEDOUT ? QDB_FAILURE : QDB_CONNECT_FAILED, connected.error);
    }
    return QDB_OK;
}

int32_t CClientData::SendPkt(uint16_t command, int32_t funId, std::span<const Arg> args,
                             const StreamFiles &files)
{
    trace::line("CClientData::SendPkt(1) Entra... \n");
    int32_t returnValue = QDB_FAILURE;
    int32_t rc = exchange(command, funId, args, files, returnValue);
    if (rc == QDB_OK || funId == kFunLogin || funId == kFunLogout)
        ret_val = returnValue;
    trace::line("CClientData::SendPkt: sale rc=%d qdb_cli.ret_val=%d\n", rc, ret_val);
    return rc;
}

// A failure closes even a kept connection: after a broken exchange the stream is out of step.
int32_t CClientData::exchange(uint16_t command, int32_t funId, std::span<const Arg> args,
                              const StreamFiles &files, int32_t &returnValue)
{
    returnValue = QDB_FAILURE;
    answered = false;
    const int64_t lenIo = packetLength(args);
    if (lenIo < 0)
        return fail(QDB_INVALID_ARGUMENT, EINVAL);
    if (MustOpenSocket()) {
        if (int32_t rc = connectServer(); rc != QDB_OK)
            return rc;
    }
    std::vector<uint8_t> packet;
    try {
        packet.resize(size_t(lenIo));
    } catch (const std::bad_alloc &) {
        trace::line("Error malloc... \n");
        return fail(QDB_NO_MEMORY, ENOMEM);
    }
    layPacket({command, Client_Type, option1, client_dateopt, option3, funId, user_id}, args, packet);

    IoResult sent = sendAll(cli_sock, packet);
    if (sent.status != IoStatus::Ok) {
        trace::line("Error enviando %d... \n", sent.error);
        return fail(QDB_FAILURE, sent.error ? sent.error : EPIPE);
    }
    if ((command & kUploadsFile) && _SendFile(files.send) < 0)
        return fail(QDB_FAILURE, lastError);
    if ((command & kDownloadsFile) && _ReceiveFile(files.receive) < 0)
        return fail(QDB_FAILURE, lastError);
    if ((command & kSqlResults) && _ReceiveSQL(files.receive) < 0)
        return fail(QDB_FAILURE, lastError);

    int32_t result = (command & kReturnOnly) ? readVerdict(returnValue)
                                             : readWholeAnswer(funId, args, packet, returnValue);
    if (result == QDB_FAILURE && !answered)
        return result;
    if (MustCloseSocket(funId))
        closeSocket();
    lastError = 0;
    return result;
}

// The 4-byte return value. A server that closes without one leaves the verdict a failure.
int32_t CClientData::readVerdict(int32_t &returnValue)
{
    uint8_t word[4];
    IoResult got = recvExact(cli_sock, word);
    if (got.status == IoStatus::Ok) {
        returnValue = int32_t(loadLe32(word));
    } else if (got.status == IoStatus::Error || got.done > 0) {
        trace::line("Error recibiendo %d... \n", got.error);
        return fail(QDB_FAILURE, got.error ? got.error : EPROTO);
    } else {
        closeSocket();
    }
    answered = true;
    return QDB_OK;
}

// The whole packet back. One of another size or kind cannot be laid over the caller's buffers.
int32_t CClientData::readWholeAnswer(int32_t funId, std::span<const Arg> args,
                                     std::vector<uint8_t> &packet, int32_t &returnValue)
{
    const uint32_t lenIo = uint32_t(packet.size());
    IoResult got = recvExact(cli_sock, packet);
    if (got.status != IoStatus::Ok || !answersRequest(packet, lenIo)) {
        int error = got.status != IoStatus::Ok ? (got.error ? got.error : ECONNRESET) : EPROTO;
        trace::line("Error recibiendo %d... \n", error);
        return fail(QDB_FAILURE, error);
    }
    returnValue = int32_t(loadLe32(&packet[hdr::kRetVal]));
    if (funId == kFunLogin)
        user_id = returnValue == QDB_OK ? int32_t(loadLe32(&packet[hdr::kUserId])) : -1;
    copyAnswer(packet, args);
    answered = true;
    return funId == kFunLogin || funId == kFunLogout ? returnValue : QDB_OK;
}

int64_t CClientData::_SendFile(const std::string &path)
{
    FileCloser file {::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
        lastError = errno;
        return -1;
    }
    if (uint64_t(st.st_size) > kMaxStreamBytes) {
        trace::line("CClientData::_SendFile: %s holds %lld bytes, more than a stream carries\n",
                    path.c_str(), static_cast<long long>(st.st_size));
        lastError = EFBIG;
        return -1;
    }
    uint8_t block[kFileBlockSize] {};
    block[kFileBlockMarker] = 16;
    storeLe32(&block[kFileBlockSizeAt], uint32_t(st.st_size));
    if (sendAll(cli_sock, block).status != IoStatus::Ok) {
        lastError = errno ? errno : EPIPE;
        return -1;
    }
    std::vector<uint8_t> piece(kFilePiece);
    uint64_t sent = 0;
    while (sent < uint64_t(st.st_size)) {
        ssize_t n = ::read(file.fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            lastError = errno;
            return -1;
        }
        if (n == 0)
            break; // the file shrank; the server sees the stream end short and says so
        IoResult r = sendAll(cli_sock, std::span(piece.data(), size_t(n)));
        if (r.status != IoStatus::Ok) {
            lastError = r.error ? r.error : EPIPE;
            return -1;
        }
        sent += uint64_t(n);
    }
    return int64_t(sent);
}

int64_t CClientData::_ReceiveFile(const std::string &path)
{
    FileCloser file {::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (file.fd < 0) {
        lastError = errno;
        return -1;
    }
    uint8_t block[kFileBlockSize];
    IoResult r = recvExact(cli_sock, block);
    if (r.status != IoStatus::Ok) {
        lastError = r.error ? r.error : ECONNRESET;
        return -1;
    }
    const uint64_t size = loadLe32(&block[kFileBlockSizeAt]);
    std::vector<uint8_t> piece(kFilePiece);
    uint64_t received = 0;
    while (received < size) {
        size_t want = size_t(std::min<uint64_t>(piece.size(), size - received));
        r = recvExact(cli_sock, std::span(piece.data(), want));
        if (r.status != IoStatus::Ok) {
            lastError = r.error ? r.error : ECONNRESET;
            return -1;
        }
        if (::write(file.fd, piece.data(), want) != ssize_t(want)) {
            lastError = errno ? errno : EIO;
            return -1;
        }
        received += want;
    }
    return int64_t(received);
}

// Blocks of a 32-bit count and that many bytes; a block of exactly the two bytes 03 04 ends
// the stream, wherever the receives happen to cut it.
int64_t CClientData::_ReceiveSQL(const std::string &path)
{
    FileCloser file {::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (file.fd < 0) {
        lastError = errno;
        return -1;
    }
    std::vector<uint8_t> piece;
    try {
        piece.resize(kSqlPiece);
    } catch (const std::bad_alloc &) {
        trace::line("CClientData::_ReceiveSQL: no memory\n");
        lastError = ENOMEM;
        return -1;
    }
    uint64_t written = 0;
    for (;;) {
        uint8_t countBytes[4];
        IoResult r = recvExact(cli_sock, countBytes);
        if (r.status == IoStatus::Closed && r.done == 0)
            return int64_t(written); // the server ended the results by closing
        if (r.status != IoStatus::Ok) {
            lastError = r.error ? r.error : ECONNRESET;
            return -1;
        }
        const uint32_t count = loadLe32(countBytes);
        if (count == sizeof kSqlEndMarker) {
            r = recvExact(cli_sock, std::span(piece.data(), sizeof kSqlEndMarker));
            if (r.status != IoStatus::Ok) {
                lastError = r.error ? r.error : ECONNRESET;
                return -1;
            }
            if (std::memcmp(piece.data(), kSqlEndMarker, sizeof kSqlEndMarker) == 0)
                return int64_t(written);
            if (::write(file.fd, piece.data(), sizeof kSqlEndMarker) != 2) {
                lastError = errno ? errno : EIO;
                return -1;
            }
            written += sizeof kSqlEndMarker;
            continue;
        }
        if (written + count > kMaxStreamBytes) {
            trace::line("CClientData::_ReceiveSQL: results pass %llu bytes, refused\n",
                        static_cast<unsigned long long>(kMaxStreamBytes));
            lastError = EFBIG;
            return -1;
        }
        for (uint32_t left = count; left > 0;) {
            size_t want = std::min<size_t>(left, piece.size());
            r = recvExact(cli_sock, std::span(piece.data(), want));
            if (r.status != IoStatus::Ok) {
                lastError = r.error ? r.error : ECONNRESET;
                return -1;
            }
            if (::write(file.fd, piece.data(), want) != ssize_t(want)) {
                lastError = errno ? errno : EIO;
                return -1;
            }
            left -= uint32_t(want);
            written += want;
        }
    }
}

} // namespace qdb
