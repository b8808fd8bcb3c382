/*
 * Holds the client's side of a QCOM dialogue with a server: the two ends identify themselves, then
 * commands go out in checked blocks and answers come back. PutCars queues received bytes in m_in,
 * sioread takes them out one at a time, and the block methods are built on sioread and ComSend.
 * tc_send runs a command over those blocks and identifies again where the server requires it.
 * m_bCanceled and m_bAborted cut the work short, and m_link collects what is learned about the
 * server. StartOrEndSession sets up the configuration and clears both flags before it talks to the
 * server.
 */
#include "serial/qcom/CQcom.h"

#include "serial/qcom/QcomBlock.h"
#include "serial/qcom/QcomStrings.h"

#include "session/HostCharset.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>

namespace serial::qcom {
namespace {

constexpr char kQuote = '"';
constexpr size_t kPhoneWidth = 79;
constexpr unsigned kIdenTimeoutMs = 60000, kIdenBlockMs = 1000, kReplyMs = 2000, kByteMs = 1000, kAnswerMs = 2000,
                   kBlinkMs = 5000, kBlinkStepMs = 300;
constexpr int kSendAttempts = 3, kReceiveTimeouts = 3;
constexpr uint8_t kServerKind = 7, kIdenLead = 0x08;

// The QCOM copy of the host table keeps 0x15 as it is (it is NAK on this line).
std::string toHost(std::string_view pc)
{
    std::string out(pc);
    for (char &c : out) {
        const uint8_t b = uint8_t(c);
        c = char(b == 0x15 ? b : session::kPcToHost[b]);
    }
    return out;
}

std::string fromHost(std::string_view host)
{
    std::string out(host);
    for (char &c : out)
        c = char(session::kHostToPc[uint8_t(c)]);
    return out;
}

std::string hex(std::span<const uint8_t> bytes)
{
    std::string out;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, " %02X", v);
        out += b;
    }
    return out;
}

// The text up to the next '"' (the position moves past it), at most width characters kept.
std::string takeField(std::string_view text, size_t &pos, size_t width, bool printableOnly, bool *ended = nullptr)
{
    std::string out;
    // A missing closing quote lets the field run to the end of the text; ended tells the caller
    // which case it was. Characters beyond width are dropped but still consumed, so the next field
    // starts in the right place.
    const size_t end = text.find(kQuote, pos);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    for (size_t i = pos; i < stop; ++i) {
        const uint8_t b = uint8_t(text[i]);
        if (printableOnly && (b < 0x20 || b >= 0x80))
            continue;
        if (out.size() < width)
            out += char(b);
    }
    if (ended)
        *ended = end != std::string_view::npos;
    pos = end == std::string_view::npos ? text.size() : end + 1;
    return out;
}

} // namespace

// The double quote has to go because FormatClientIden ends its fields with it: one inside the
// number would shift the fields that follow. Control characters go too, while bytes from 0x80 up
// stay.
std::string CleanLocalPhone(std::string_view phone)
{
    std::string out;
    for (char c : phone) {
        const uint8_t b = uint8_t(c);
        if (b == uint8_t(kQuote) || b < 0x20 || b == 0x7F)
            continue;
        if (out.size() < kPhoneWidth)
            out += c;
    }
    return out;
}

// Two lead bytes come first, then six fields that each end in a double quote, then the id without
// one. The second id word is padded to five digits, so 123 and 45 give 123-00045.
std::string FormatClientIden(const QcomConfig &cfg, uint8_t command)
{
    std::string text;
    text += char(kIdenLead);
    text += char(command);
    for (const std::string *field : {&cfg.localPhone, &cfg.localName, &cfg.program}) {
        text += *field;
        text += kQuote;
    }
    text += std::to_string(cfg.clientVersion);
    text += kQuote;
    text += cfg.systemName;
    text += kQuote;
    text += cfg.systemVersion;
    text += kQuote;
    char id[24];
    std::snprintf(id, sizeof id, "%u-%05u", unsigned(cfg.idWord1), unsigned(cfg.idWord2));
    return text + id;
}

bool ParseServerIden(std::string_view text, uint8_t command, QcomLink &link)
{
    // Passes over the lead byte and the command byte; min() keeps the position valid for a text
    // shorter than that.
    size_t pos = std::min<size_t>(2, text.size());
    link.text1 = takeField(text, pos, 24, true);
    link.text2 = takeField(text, pos, 34, true);
    link.text3 = takeField(text, pos, 8, false);
    bool ended = false;
    std::string version = takeField(text, pos, 8, false, &ended);
    // A version counts only when it is not empty and its closing quote arrived. Otherwise
    // serverVersion stays unset, which makes tc_send identify again before it sends a command.
    link.serverVersion.reset();
    if (ended && !version.empty())
        link.serverVersion = version;
    link.remaining.clear();
    // At most 35 characters are kept, with commas in place of the field separators.
    for (size_t i = pos; i < text.size() && link.remaining.size() < 35; ++i)
        link.remaining += text[i] == kQuote ? ',' : text[i];
    // Starts afresh with every identification, so a permission word received earlier does not
    // outlive a repeated one.
    link.permissions = 0xFFFF;
    link.permissionsKnown = false;
    return command == kServerKind || (text.size() > 1 && uint8_t(text[1]) == kServerKind);
}

std::string FormatQcomPermissions(uint16_t word, bool full)
{
    const std::string letters = qcomText(kPermissionLetters);
    struct Slot {
        size_t letter;
        uint16_t bit;
        bool always;
    };
    // The slots are in display order, which differs from the order of the bits. A word of 0x0A
    // shows the third and fifth letters in upper case and the rest in lower case; the short form
    // shows just the third and fourth.
    constexpr Slot kOrder[] = {{0, 0x01, false}, {1, 0x04, false}, {2, 0x08, true},
                               {3, 0x10, true},  {4, 0x02, false}, {5, 0x20, false}};
    std::string out;
    for (const Slot &s : kOrder) {
        if ((!full && !s.always) || s.letter >= letters.size())
            continue;
        const char c = letters[s.letter];
        out += (word & s.bit) ? char(std::toupper(uint8_t(c))) : char(std::tolower(uint8_t(c)));
    }
    return out;
}

CQcom::CQcom(QcomHost &host) : m_host(host) { RegisterQcomStrings(); }

CQcom::~CQcom()
{
    if (m_bProgress)
        m_host.closeProgress();
    // StartOrEndSession sets kind to 1 or 6 before it reads the local phone number. Kind 0
    // therefore means it has not run, and there is no number to give back to the host.
    if (m_cfg.kind != 0)
        m_host.writeLocalPhone(m_cfg.localPhone);
}

uint16_t CQcom::PermissionWord() const
{
    // Without the server's own word the further permissions still show, file transfer does not.
    return m_link.permissionsKnown ? m_link.permissions : uint16_t(m_link.permissions & ~(kMaySend | kMayReceive));
}

bool CQcom::PutCars(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return false;
    // Takes all the bytes or none, so a refused call leaves no fragment in the queue. The queue
    // always stays below kReceiveCap, as a sum equal to it is refused too.
    if (m_in.size() + bytes.size() >= kReceiveCap) {
        m_host.beep();
        return false;
    }
    m_in.insert(m_in.end(), bytes.begin(), bytes.end());
    return true;
}

bool CQcom::ComSend(uint8_t byte)
{
    if (m_bAborted) {
        m_host.trace("\nAborted prior to ComSend()");
        return false;
    }
    if (!m_host.send(byte)) {
        // One failed send sticks: later calls return false without touching the line until the
        // flag is cleared, as StartOrEndSession does.
        m_bAborted = 1;
        m_host.trace("\nComSend() failed !!");
        return false;
    }
    return true;
}

bool CQcom::sioread(uint8_t &byte, unsigned timeoutMs, bool checkCancel)
{
    const uint64_t deadline = m_host.nowMs() + timeoutMs;
    // The queue is looked at inside the loop, after pump() has had a chance to bring in bytes and
    // after the test for a stop. A timeout of 0 therefore returns false even when bytes are
    // waiting.
    while (m_host.nowMs() < deadline) {
        m_host.pump();
        if (stopped(checkCancel))
            return false;
        if (!m_in.empty()) {
            byte = m_in.front();
            m_in.pop_front();
            return true;
        }
    }
    return false;
}

void CQcom::flush_com()
{
    if (m_in.empty())
        return;
    const std::vector<uint8_t> dropped(m_in.begin(), m_in.end());
    m_host.trace("\nQCOM flush:" + hex(dropped));
    m_in.clear();
}

bool CQcom::_sendblock(std::span<const uint8_t> data, bool checkCancel)
{
    const std::vector<uint8_t> block = EncodeBlock(data);
    for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
        // Looks at m_bCanceled whatever checkCancel says, so no block is started after a cancel.
        if (m_bCanceled || m_bAborted) {
            m_host.trace(m_bAborted ? "\nQCOM send: ABORT" : "\nQCOM send: CANCELED");
            return false;
        }
        // Old bytes must go before the block is sent, or a late reply to an earlier attempt could
        // be taken for the reply to this one.
        flush_com();
        m_host.trace("\nQCOM send block:" + hex(block));
        bool sent = true;
        for (uint8_t b : block)
            if (!(sent = ComSend(b)))
                break;
        // The failed ComSend has set m_bAborted, so a further turn of the loop ends at the test
        // above instead of sending again.
        if (!sent)
            continue;
        uint8_t reply = 0;
        bool got = sioread(reply, kReplyMs, checkCancel);
        // SYN is no answer but a sign to wait: each one starts another full wait of kReplyMs. Any
        // other byte than ACK, or silence, leads to the next attempt, up to three in all.
        while (got && reply == SYN && !stopped(checkCancel))
            got = sioread(reply, kReplyMs, checkCancel);
        if (got && reply == ACK)
            return true;
        m_host.trace(got ? "\nQCOM send: reply " + hex(std::span(&reply, 1)) : std::string("\nQCOM send: no reply"));
        flush_com();
    }
    return false;
}

bool CQcom::sendblock(std::span<const uint8_t> payload, bool checkCancel)
{
    // The type byte goes in front here, and recblock checks and removes it on the way in.
    std::vector<uint8_t> data{kBlockType};
    data.insert(data.end(), payload.begin(), payload.end());
    return _sendblock(data, checkCancel);
}

size_t CQcom::_recblock(uint8_t *buffer, size_t size, unsigned timeoutMs, bool checkCancel, bool ack)
{
    // Only silence counts towards the limit. Stray bytes before STX and blocks found bad do not,
    // so with a timeout of 1000 ms the method gives up after three silent seconds in total, not
    // after three bad blocks.
    for (int timeouts = 0; timeouts < kReceiveTimeouts;) {
        if (stopped(checkCancel))
            return 0;
        uint8_t b = 0;
        if (!sioread(b, timeoutMs, checkCancel)) {
            ++timeouts;
            continue;
        }
        if (b != STX)
            continue;
        if (const size_t n = _disassamble(buffer, size, ack))
            return n;
    }
    return 0;
}

size_t CQcom::_disassamble(uint8_t *buffer, size_t size, bool ack)
{
    // The check is the XOR of STX, both length bytes and the data. With STX as 0x02, a block
    // holding the single byte 0x0D has length bytes 01 00 and the check 02 ^ 01 ^ 00 ^ 0D = 0E.
    uint8_t check = STX, lo = 0, hi = 0;
    size_t n = 0;
    if (sioread(lo, kByteMs, false) && sioread(hi, kByteMs, false)) {
        // The length comes low byte first. If either byte is late, n stays 0 and the block is
        // treated as bad.
        n = size_t(lo) | size_t(hi) << 8;
        check ^= lo ^ hi;
    }
    size_t got = 0;
    for (uint8_t b = 0; got < n && sioread(b, kByteMs, false); ++got) {
        check ^= b;
        // Bytes beyond the buffer are still read and checked but not stored, so the check byte is
        // found in its place and the trace can tell a block that is too long from a damaged one.
        if (got < size)
            buffer[got] = b;
    }
    uint8_t received = 0;
    const bool whole = n != 0 && got == n && sioread(received, kByteMs, false) && received == check;
    // A block longer than the buffer would be taken cut: it is asked for again instead.
    const bool good = whole && n <= size;
    m_host.trace("\nQCOM block: N=" + std::to_string(n) + " data:" + hex(std::span(buffer, std::min(got, size))) +
                 (good ? " good" : whole ? " too long" : " bad"));
    // Clears leftovers before the reply goes out, so what the peer sends in response to ACK or NAK
    // is not thrown away with them.
    flush_com();
    if (!good) {
        ComSend(NAK);
        return 0;
    }
    if (ack)
        ComSend(ACK);
    return n;
}

size_t CQcom::recblock(std::vector<uint8_t> &payload, size_t max, unsigned timeoutMs, bool checkCancel)
{
    // One byte more than max, because the type byte arrives in the same buffer.
    std::vector<uint8_t> buffer(max + 1, 0);
    payload.clear();
    // The acknowledgement is held back here until the type byte has been looked at; a block of
    // another type gets no ACK.
    const size_t n = _recblock(buffer.data(), buffer.size(), timeoutMs, checkCancel, false);
    if (n == 0 || buffer[0] != kBlockType)
        return 0; // the server sends it again after its own time-out
    ComSend(ACK);
    payload.assign(buffer.begin() + 1, buffer.begin() + ptrdiff_t(n));
    // The count leaves out the type byte. A block with nothing else is acknowledged but returns 0,
    // which callers treat as no block; a result above 0 therefore guarantees that payload[0]
    // exists.
    return n - 1;
}

bool CQcom::sendiden(uint8_t command)
{
    m_link.clientIden = FormatClientIden(m_cfg, command);
    // m_link keeps the text in PC characters, and only the copy for the line is translated.
    const std::string wire = toHost(m_link.clientIden);
    return sendblock(std::span(reinterpret_cast<const uint8_t *>(wire.data()), wire.size()), true);
}

bool CQcom::qcomiden(uint8_t command)
{
    m_host.pump();
    std::vector<uint8_t> iden;
    const uint64_t deadline = m_host.nowMs() + kIdenTimeoutMs;
    DispMsg({qcomText(kIdentifying), ""});
    bool received = false, sent = false;
    // Either side may be first to identify itself, so each turn tries whichever half is still
    // missing. The deadline is tested between turns, so a turn already begun can run past the 60
    // seconds.
    while (!m_bCanceled && !m_bAborted && m_host.nowMs() < deadline && !(received && sent)) {
        if (!received)
            received = recblock(iden, kMaxAnswer, kIdenBlockMs, true) > 0;
        if (!sent && !m_bCanceled && !m_bAborted)
            sent = sendiden(command);
    }
    if (received) {
        // The text ends at the first zero byte, or at the end of the block if there is none.
        const auto zero = std::find(iden.begin(), iden.end(), uint8_t(0));
        m_link.serverIden = fromHost(std::string(iden.begin(), zero));
    }
    m_host.trace(std::string("\nQCOM identification: ") + (received ? "received" : "not received") + ", " +
                 (sent ? "sent" : "not sent"));
    return received && sent;
}

bool CQcom::identify(uint8_t command)
{
    // Parsing waits until both halves are done, so a failed exchange leaves the parsed fields of
    // m_link as they were.
    return qcomiden(command) && ParseServerIden(m_link.serverIden, command, m_link);
}

int CQcom::tc_send(uint8_t command)
{
    // The request is built anew in each turn, because an identification in between can change the
    // server's version and with it the length of the request. The result is 1 for success and 0
    // for failure; a query (39) can also give -1 for an unlisted answer.
    for (int identifications = 0;;) {
        const std::string line1 = qcomText(command == 39 ? kQueryLine1 : kCommandLine);
        const std::string line2 = qcomText(command == 39 ? kQueryLine2 : command == 1 ? kTerminalLine : kEndingLine);
        std::vector<uint8_t> request{command};
        if (command == 39) {
            request.insert(request.end(), {0, 0});
        } else if (command == 1) {
            request.insert(request.end(), {m_cfg.terminalClass, 0});
            // A server at version 210 or later also gets the columns and rows: version "210" makes
            // a request of five bytes, "205" one of three.
            if (m_link.serverVersion && std::atoi(m_link.serverVersion->c_str()) >= 210)
                request.insert(request.end(), {m_cfg.columns, m_cfg.rows});
        } else {
            request.insert(request.end(), {0, 0, 0, 0, 0}); // no command text, no account, no password
        }
        flush_com();
        if (!m_link.serverVersion) {
            // A server that never names its version would be asked again for ever.
            if (identifications++ == kMaxReidentify || !identify(command))
                return 0;
            continue;
        }
        m_host.pump();
        DispMsg({line1, line2});
        ComSend(kCommandLead);
        // The result of sending the lead byte is not looked at directly, but a failure shows in
        // m_bAborted.
        if (m_bAborted || !sendblock(request, true))
            return 0;
        std::vector<uint8_t> reply;
        if (recblock(reply, kMaxAnswer, kAnswerMs, true) == 0)
            return 0;
        // Answer 12 shares the identification counter with the missing version, so both causes
        // together cannot exceed kMaxReidentify repeats.
        if (reply[0] == 12) {
            m_host.trace("\nQCOM answer 12: identifying again");
            if (identifications++ == kMaxReidentify || !identify(command))
                return 0;
            continue;
        }
        return answer(command, reply, line1, line2);
    }
}

int CQcom::answer(uint8_t command, std::span<const uint8_t> reply, const std::string &line1, const std::string &line2)
{
    const uint8_t code = reply[0];
    m_host.trace("\nQCOM answer to " + std::to_string(command) + ": code " + std::to_string(code));
    int result = 1;
    bool listed = true;
    switch (code) {
    case 10:
    case 31:
        break;
    case 11:
        return 0;
    case 15: ShowAnswerMsg(line2, 39); break;
    case 16: ShowAnswerMsg(line2, 40); break;
    case 19: ShowAnswerMsg(line2, 41, "XMODEM"); break;
    case 24: {
        m_host.beep();
        const std::string cls = std::to_string(m_cfg.terminalClass);
        DispMsg({line1, qcomText(kTermClass1, cls), qcomText(kTermClass2, cls), qcomText(kTermClass3)});
        break;
    }
    case 28: ShowAnswerMsg(line2, 65, ""); break;
    case 29: ShowAnswerMsg(line2, 66, ""); break;
    case 33: ShowAnswerMsg(line2, 73); break;
    case 40:
        // The word comes low byte first: the answer 40, 0x03, 0x01 gives 0x0103. An answer too
        // short for it changes nothing but still counts as success.
        if (reply.size() >= 3) {
            m_link.permissions = uint16_t(reply[1] | reply[2] << 8);
            m_link.permissionsKnown = true;
        }
        break;
    default:
        listed = false;
        ShowAnswerMsg(line2, 51);
        result = -1;
        break;
    }
    // For a command other than the query, each answer that brings up a message means failure. For
    // the query, the listed ones still return 1 and an unlisted one -1.
    if (command != 39 && (!listed || code == 15 || code == 16 || code == 19 || code == 24 || code == 28 ||
                          code == 29 || code == 33))
        return 0;
    return result;
}

void CQcom::DispMsg(const std::vector<std::string> &lines)
{
    // Without an open progress window the text is dropped, so callers need not check for one.
    if (!m_bProgress)
        return;
    std::string text;
    for (const std::string &l : lines)
        text += (text.empty() ? "" : "\n") + l;
    m_host.showProgress(text);
}

void CQcom::ShowAnswerMsg(const std::string &line2, unsigned n, const std::string &argument)
{
    // An empty second line suppresses the message altogether, and m_nErrorCode then keeps its old
    // value.
    if (line2.empty())
        return;
    m_nErrorCode = int(kAnswerBase + n);
    const std::vector<std::string> lines{line2, qcomText(kAnswerBase + n, argument)};
    const uint64_t end = m_host.nowMs() + kBlinkMs;
    // Alternates between the text and an empty line every 300 ms for 5 seconds, so the caller is
    // held up for that long. pump() keeps the host running meanwhile.
    for (bool shown = true; m_host.nowMs() < end; shown = !shown) {
        m_host.pump();
        DispMsg(shown ? lines : std::vector<std::string>{""});
        m_host.delay(kBlinkStepMs);
    }
    // The blinking may stop on the empty line, so the text is put back at the end.
    DispMsg(lines);
}

void CQcom::ReadLocalConfig()
{
    const QcomLocal local = m_host.readLocal();
    m_cfg.localPhone = CleanLocalPhone(local.localPhone);
    m_cfg.systemName = local.systemName;
    m_cfg.systemVersion = local.systemVersion;
    m_cfg.terminalClass = local.terminalClass;
    // Bytes 2 to 5 of the client id form two words, low byte first.
    m_cfg.idWord1 = uint16_t(local.clientId[2] | local.clientId[3] << 8);
    m_cfg.idWord2 = uint16_t(local.clientId[4] | local.clientId[5] << 8);
    if (local.shortClientId)
        while (m_cfg.idWord1 >= 1000)
            m_cfg.idWord1 /= 10;
}

bool CQcom::QCOM_connect()
{
    if (!identify(1)) {
        // ShowAnswerMsg adds kAnswerBase to its number, so it is taken off here to arrive at
        // kIdentFailed.
        ShowAnswerMsg(qcomText(kIdentifying), kIdentFailed - kAnswerBase);
        return false;
    }
    // All bits are set but marked as not known, so PermissionWord withholds the two file transfer
    // bits until an answer 40 brings the real word.
    m_link.permissions = 0xFFFF;
    m_link.permissionsKnown = false;
    tc_send(39); // only its code 40 matters: without one no file transfer is allowed
    // The closing block with 0x0D goes out only after the command succeeded, and the connection
    // counts only if that block is acknowledged as well.
    const bool connected = tc_send(1) == 1 && sendblock(std::vector<uint8_t>{0x0D}, false);
    char text[160];
    std::snprintf(text, sizeof text, "\n***** QCOM Server: %s - permissions=0x%04x->%s *****",
                  connected ? "CONNECTED" : "NOT connected", unsigned(PermissionWord()),
                  FormatPermissions(true).c_str());
    m_host.trace(text);
    return connected;
}

bool CQcom::StartOrEndSession(bool start, const phonebook::CDialEntry *entry, uint16_t columns, uint16_t rows)
{
    // Begins from default values, so nothing from an earlier session's configuration carries over.
    m_cfg = QcomConfig{};
    m_cfg.kind = start ? 1 : 6;
    // Columns and rows travel as one byte each in the request, so larger values are capped: 300
    // columns are sent as 255.
    m_cfg.columns = uint8_t(std::min<uint16_t>(columns, 255));
    m_cfg.rows = uint8_t(std::min<uint16_t>(rows, 255));
    ReadLocalConfig();

    m_bQcomMode = true;
    if (m_bProgress)
        m_host.closeProgress();
    // Cleared before the window opens, because the window is given the address of m_bCanceled and
    // a cancel made there must not be wiped out.
    m_bCanceled = m_bAborted = 0;
    std::vector<std::string> lines;
    if (entry) {
        const uint32_t rate = m_host.connectionRate();
        lines = {entry->name, entry->phone, rate ? std::to_string(rate) + " bps" : std::string()};
    }
    m_host.openProgress(qcomText(start ? kTitleConnect : kTitleEnd), lines, &m_bCanceled);
    m_bProgress = true;

    const bool result = start ? QCOM_connect() : QCOM_disconnect();

    // Reached after success and failure alike, so the window does not stay open when connecting
    // fails.
    m_host.closeProgress();
    m_bProgress = false;
    m_bQcomMode = false;
    return result;
}

} // namespace serial::qcom
