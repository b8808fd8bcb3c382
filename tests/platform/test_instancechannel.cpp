// The instance channel: frames checked field by field, a second process posting and sending
// to this one, broken and foreign peers refused, gone and hung instances reported in time.
#include "tests/common/childprocess.h"
#include "platform/bytes.h"
#include "platform/instancechannel.h"
#include "platform/instanceframe.h"
#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "platform/messagetarget.h"
#include "platform/paths.h"

#include <QProcess>

#include <optional>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;
using namespace platform::instanceframe;
using namespace std::chrono_literals;

namespace {

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// ---- frames ----

std::vector<uint8_t> header(uint32_t magic, uint8_t version, uint8_t kind, MessageId id, uint32_t length)
{
    // Builds a 30-byte request header by hand instead of calling encodeRequest, so a test can put
    // a wrong magic, version, kind or length into it. The fields are 4 + 1 + 1 + 4 + 8 + 8 + 4
    // bytes, with the length last.
    std::vector<uint8_t> out;
    LeWriter w(out);
    w.u32(magic);
    w.u8(version);
    w.u8(kind);
    w.u32(id);
    w.u64(5);
    // A negative lParam is written as its 64-bit two's complement pattern, the unsigned form that
    // the writer takes.
    w.u64(uint64_t(-6));
    w.u32(length);
    return out;
}

// Takes the left side by value so that it can be extended and returned, leaving the caller's
// payload untouched. It lets a case read as header(...) + bytesOf(...).
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(InstanceFrame, RequestTravelsFieldByFieldInAnyPieces)
{
    Request sent{Kind::Send, WM_COPYDATA, 0x1122334455667788u, -2, bytesOf("Quilledit:Run:LS")};
    std::vector<uint8_t> frame = encodeRequest(sent);
    ASSERT_EQ(frame.size(), kRequestHeaderSize + sent.data.size());
    EXPECT_EQ(loadLe32(frame.data()), 0x4D57584Fu);
    // The data length sits at offset 26, after magic (4), version (1), kind (1), id (4) and the
    // two 8-byte parameters.
    EXPECT_EQ(loadLe32(frame.data() + 26), sent.data.size());

    // The frame is 30 + 16 = 46 bytes. Fed whole, byte by byte and in sevens, it must decode the
    // same way. Pieces of seven cut through the id at offsets 6 to 9 and leave a last piece of 4
    // bytes, which std::min keeps inside the frame.
    for (size_t piece : {frame.size(), size_t(1), size_t(7)}) {
        RequestReader reader;
        RequestReader::State state = RequestReader::State::NeedMore;
        for (size_t at = 0; at < frame.size(); at += piece)
            state = reader.feed(std::span(frame).subspan(at, std::min(piece, frame.size() - at)));
        // The loop overwrites state on each pass, so this checks what the reader says after the
        // final piece. A fresh reader per piece size keeps the rounds independent.
        ASSERT_EQ(state, RequestReader::State::Complete) << "pieces of " << piece << ": " << reader.error();
        const Request &got = reader.request();
        EXPECT_EQ(got.kind, sent.kind);
        EXPECT_EQ(got.id, sent.id);
        EXPECT_EQ(got.wParam, sent.wParam);
        EXPECT_EQ(got.lParam, sent.lParam);
        EXPECT_EQ(got.data, sent.data);
    }
}

// One row of the table below: the bytes fed in a single call, the state the reader must reach and
// a piece of its error text.
struct BrokenCase {
    const char *name;
    std::vector<uint8_t> bytes;
    RequestReader::State state;
    const char *error; // part of the error text
};

TEST(InstanceFrame, BrokenFramesAreRefusedNeverOverrun)
{
    // The length cases sit around two borders. 65537 is one over the limit of 65536 and is refused
    // from the header alone. A claim of 100 with 5 bytes present means waiting for more, while a
    // claim of 2 with 6 present leaves 4 surplus bytes and breaks the frame.
    const BrokenCase cases[] = {
        {"a length far beyond what may come", header(kMagic, 1, 1, WM_COPYDATA, 0xFFFFFFFF),
         RequestReader::State::Broken, "data length 4294967295 of message 0x4A exceeds the limit of 65536"},
        {"a length just over the limit", header(kMagic, 1, 1, WM_COPYDATA, kMaxDataSize + 1), RequestReader::State::Broken,
         "data length 65537"},
        {"a length that claims more than arrived", header(kMagic, 1, 1, WM_COPYDATA, 100) + bytesOf("short"),
         RequestReader::State::NeedMore, ""},
        {"a length that claims less than arrived", header(kMagic, 1, 1, WM_COPYDATA, 2) + bytesOf("longer"),
         RequestReader::State::Broken, "4 bytes after the end of the frame"},
        {"another magic", header(0x50545448, 1, 1, WM_OPENPROFILE, 0), RequestReader::State::Broken,
         "frame magic 0x50545448 is not 0x4D57584F"},
        {"another version", header(kMagic, 2, 1, WM_OPENPROFILE, 0), RequestReader::State::Broken, "frame version 2"},
        {"an unknown kind", header(kMagic, 1, 3, WM_OPENPROFILE, 0), RequestReader::State::Broken, "frame kind 3"},
    };
    for (const BrokenCase &c : cases) {
        SCOPED_TRACE(c.name);
        RequestReader reader;
        EXPECT_EQ(reader.feed(c.bytes), c.state);
        EXPECT_NE(reader.error().find(c.error), std::string::npos) << reader.error();
    }
    // A waiting reader also has to report its progress, which the channel's timeout and hang-up
    // errors quote. Here it has 30 + 5 = 35 bytes of an expected 30 + 100 = 130.
    RequestReader waiting;
    waiting.feed(header(kMagic, 1, 1, WM_COPYDATA, 100) + bytesOf("short"));
    EXPECT_EQ(waiting.received(), kRequestHeaderSize + 5);
    EXPECT_EQ(waiting.expected(), kRequestHeaderSize + 100);
}

TEST(InstanceFrame, AnswersMustBeExact)
{
    std::vector<uint8_t> good = encodeAnswer({Status::Done, -3});
    auto a = decodeAnswer(good);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->result, -3);
    // One byte short of a full answer yields no value, so a truncated reply cannot be taken for a
    // result.
    EXPECT_FALSE(decodeAnswer(std::span(good).first(kAnswerSize - 1)));
    std::vector<uint8_t> unknownStatus = good;
    // Byte 4 holds the status. With 9 there the size is still right, so the refusal comes from the
    // unknown value.
    unknownStatus[4] = 9;
    EXPECT_FALSE(decodeAnswer(unknownStatus));
}

// ---- channel ----

constexpr MessageId WM_OTHER = WM_USER + 10;

// The receiving end for the channel tests: it records what arrives, returns a configurable result
// and can run a hook from inside the handler.
class Window : public MessageTarget {
public:
    Window();
    std::vector<Message> got;
    LResult answer = 1;
    // Runs inside the handler, before the result is returned. Tests use it to destroy the channel
    // or to run a nested message loop at that moment.
    std::function<void()> onMessage;

private:
    LResult take(const Message &m)
    {
        // Recorded before the hook runs, so the message is kept whatever the hook does to the
        // channel.
        got.push_back(m);
        if (onMessage)
            onMessage();
        return answer;
    }
    static const MessageHandler kHandlers[];
};

// WM_OTHER is registered as well, so if it is missing from got, the channel held it back and not a
// window without a handler for it.
const MessageHandler Window::kHandlers[] = {
    handler<&Window::take>(WM_OPENPROFILE),
    handler<&Window::take>(WM_CLOSEREQUEST),
    handler<&Window::take>(WM_COPYDATA),
    handler<&Window::take>(WM_OTHER),
};

Window::Window() : MessageTarget(kHandlers) {}

// A bare client that writes whatever it is given.
class RawPeer {
public:
    explicit RawPeer(const std::filesystem::path &path)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~RawPeer() { ::close(m_fd); }
    bool connected() const { return m_connected; }
    // MSG_NOSIGNAL turns a write to a connection the channel has closed into an error instead of a
    // SIGPIPE that would end the test program. The result is dropped because some tests expect to
    // be hung up on.
    void write(const std::vector<uint8_t> &b) { (void)!::send(m_fd, b.data(), b.size(), MSG_NOSIGNAL); }
    // Closes the sending half alone: the channel sees the end of the stream, while this side can
    // still read an answer or notice the hang-up.
    void shutdownWrite() { ::shutdown(m_fd, SHUT_WR); }
    // What the channel answered before it closed: -1 while it is still open.
    ssize_t answerBytes()
    {
        uint8_t b[64];
        // Must not block, since the tests poll it from within pumpUntil and the same loop has to
        // keep running. Bytes it reads are consumed, so a later call does not count them again.
        ssize_t n = ::recv(m_fd, b, sizeof b, MSG_DONTWAIT);
        // An error other than EAGAIN counts as closed. On Linux, a Unix socket closed with unread
        // data gives its peer ECONNRESET instead of a plain end of stream.
        if (n < 0)
            return errno == EAGAIN ? -1 : 0;
        return n;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// Shared setup for the channel tests: a window as target and a list that collects the channel's
// error reports. Tests keep their channels as locals, so these go before the fixture members they
// refer to.
class Channel : public ::testing::Test {
protected:
    // The queue is shared by the whole process. Emptying it keeps a message posted in one test
    // from turning up in the next.
    void TearDown() override { MessageQueue::instance().removeIf([](const Message &) { return true; }); }

    InstanceChannel open(uint32_t instance)
    {
        return InstanceChannel(instance, window.id(), [this](const std::string &e) { errors.push_back(e); });
    }
    // Returns at once if an error is already recorded, so a test that waits for a second one has
    // to clear errors first.
    bool waitForError() { return pumpUntil([&] { return !errors.empty(); }, 3s) == WaitResult::Done; }
    // Runs the helper program to its end while pumping messages here. QProcess::waitForFinished
    // would block this thread, which has to serve the channel the helper talks to. The result is
    // the trimmed standard output followed by standard error, so an empty string means it printed
    // nothing.
    static std::string run(QProcess &peer, const QStringList &args)
    {
        peer.start(ORVEXWS_MESSAGES_PEER, args);
        pumpUntil([&] { return peer.state() == QProcess::NotRunning; }, 10s);
        return peer.readAllStandardOutput().trimmed().toStdString() + peer.readAllStandardError().toStdString();
    }

    Window window;
    std::vector<std::string> errors;
};

TEST_F(Channel, SocketIsTheUsersAloneInThePrivateFolder)
{
    InstanceChannel channel = open(11);
    EXPECT_EQ(instanceSocketPath(11), paths::runtimeDir() / "instance-11.sock");
    struct stat st {};
    ASSERT_EQ(::stat((paths::runtimeDir() / "instance-11.sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask strips the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Channel, AnotherProcessPostsAProfileToOpenAndSendsTheEditorsText)
{
    InstanceChannel channel = open(12);
    QProcess peer;
    EXPECT_EQ(run(peer, {"post", "12", QString::number(WM_OPENPROFILE), "3"}), "");
    EXPECT_EQ(peer.exitCode(), 0);
    // A post may be acknowledged before the window has handled it, so the helper can exit first
    // and the message has to be waited for.
    ASSERT_EQ(pumpUntil([&] { return window.got.size() == 1; }, 2s), WaitResult::Done);
    EXPECT_EQ(window.got[0].id, WM_OPENPROFILE);
    EXPECT_EQ(window.got[0].wParam, 3u);

    window.answer = 77;
    EXPECT_EQ(run(peer, {"send", "12", QString::number(WM_COPYDATA), "Quilledit:GetRemoteDir:*.TXT"}), "77");
    EXPECT_EQ(peer.exitCode(), 0);
    // No waiting here, unlike after the post: the helper printed the handler's result, so the
    // handler must already have run.
    ASSERT_EQ(window.got.size(), 2u);
    EXPECT_EQ(window.got[1].id, WM_COPYDATA);
    EXPECT_EQ(window.got[1].data, bytesOf("Quilledit:GetRemoteDir:*.TXT"));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Channel, ASentCloseRequestMayEndTheChannelItCameThrough)
{
    // Held in an optional so that the handler can destroy the channel while the request that came
    // through it is still being handled.
    std::optional<InstanceChannel> channel;
    channel.emplace(19, window.id());
    window.onMessage = [&] { channel.reset(); };
    QProcess peer;
    std::string out = run(peer, {"send", "19", QString::number(WM_CLOSEREQUEST), ""});
    // The message was delivered once, yet the sender gets an error because its connection went
    // down with the channel before an answer could be written.
    EXPECT_EQ(window.got.size(), 1u);
    EXPECT_EQ(peer.exitCode(), 1);
    EXPECT_NE(out.find("instance 19: closed the connection without an answer"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(instanceSocketPath(19)));
}

TEST_F(Channel, OnlyTheInstanceMessagesTravel)
{
    InstanceChannel channel = open(13);
    QProcess peer;
    std::string out = run(peer, {"post", "13", QString::number(WM_OTHER), "0"});
    EXPECT_EQ(peer.exitCode(), 1);
    EXPECT_NE(out.find("message 0x040A does not travel between instances"), std::string::npos) << out;

    // A well-formed frame written straight to the socket puts the channel's own check to the test,
    // whatever a sender checks beforehand.
    RawPeer raw(instanceSocketPath(13));
    raw.write(encodeRequest({Kind::Post, WM_OTHER, 0, 0, {}}));
    ASSERT_TRUE(waitForError());
    EXPECT_NE(errors[0].find("refused message 0x040A"), std::string::npos) << errors[0];
    // A condition that stays false pumps for the full 20 ms, giving a wrongly accepted message
    // time to reach the window before the check that none did.
    pumpUntil([] { return false; }, 20ms);
    EXPECT_TRUE(window.got.empty());
}

TEST_F(Channel, AFrameWithALyingLengthIsRefused)
{
    InstanceChannel channel = open(14);
    {
        RawPeer raw(instanceSocketPath(14));
        // 0xFFFFFFF0 is 4294967280, far over the limit, so the channel refuses on the header
        // without waiting for the data.
        raw.write(header(kMagic, 1, 2, WM_COPYDATA, 0xFFFFFFF0) + bytesOf("Quilledit:Run:X"));
        ASSERT_TRUE(waitForError());
        EXPECT_NE(errors.back().find("data length 4294967280"), std::string::npos) << errors.back();
        ASSERT_EQ(pumpUntil([&] { return raw.answerBytes() == 0; }, 2s), WaitResult::Done)
            << "the channel hangs up without an answer";
    }
    {
        RawPeer raw(instanceSocketPath(14));
        // 1000 is within the limit, so the channel waits for more until the peer ends its stream.
        // By then 30 + 15 = 45 of 30 + 1000 = 1030 bytes have come.
        raw.write(header(kMagic, 1, 2, WM_COPYDATA, 1000) + bytesOf("Quilledit:Run:X"));
        raw.shutdownWrite();
        // Drops the error of the first block, which would otherwise satisfy waitForError at once.
        errors.clear();
        ASSERT_TRUE(waitForError());
        EXPECT_NE(errors.back().find("closed the connection after 45 of 1030 bytes"), std::string::npos)
            << errors.back();
    }
    pumpUntil([] { return false; }, 20ms);
    EXPECT_TRUE(window.got.empty());
}

TEST_F(Channel, APeerThatGoesQuietMidFrameIsDroppedInTime)
{
    InstanceChannel channel = open(20);
    RawPeer raw(instanceSocketPath(20));
    std::vector<uint8_t> half = header(kMagic, 1, 2, WM_COPYDATA, 0);
    // Ten bytes end right after the id. The peer stays connected and silent, so it takes the
    // channel's own time limit to end the wait.
    half.resize(10);
    raw.write(half);
    // Waits longer than waitForError's 3 s to leave ample room above the channel's limit of 2000
    // ms on a slow machine.
    ASSERT_EQ(pumpUntil([&] { return !errors.empty(); }, 10s), WaitResult::Done);
    EXPECT_NE(errors[0].find("no whole frame within 2000 ms (10 of 30 bytes)"), std::string::npos) << errors[0];
    ASSERT_EQ(pumpUntil([&] { return raw.answerBytes() == 0; }, 2s), WaitResult::Done)
        << "the channel hangs up without an answer";
    EXPECT_TRUE(window.got.empty());
}

TEST_F(Channel, AHandlersNestedLoopMayOutliveThePeer)
{
    InstanceChannel channel = open(21);
    RawPeer raw(instanceSocketPath(21));
    bool hungUp = false;
    window.onMessage = [&] {
        // The peer is gone by now: the channel hangs up on it, then forgets the connection on
        // a later round of this loop, before the handler returns its answer.
        hungUp = pumpUntil([&] { return raw.answerBytes() == 0; }, 2s) == WaitResult::Done;
        pumpUntil([] { return false; }, 20ms);
    };
    raw.write(encodeRequest({Kind::Send, WM_CLOSEREQUEST, 0, 0, {}}));
    // The request is complete before the stream ends, so it is still delivered, and the end of the
    // stream is noticed while the handler is running.
    raw.shutdownWrite();
    ASSERT_EQ(pumpUntil([&] { return window.got.size() == 1; }, 2s), WaitResult::Done);
    EXPECT_TRUE(hungUp) << "the channel kept the connection of a peer that closed it";
    // A peer that leaves after a whole request is not reported as an error.
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Without the hook the next message is handled plainly. Its arrival shows that the channel
    // still accepts connections after the nested loop.
    window.onMessage = nullptr;
    QProcess peer;
    EXPECT_EQ(run(peer, {"post", "21", QString::number(WM_OPENPROFILE), "4"}), "");
    EXPECT_EQ(peer.exitCode(), 0);
    ASSERT_EQ(pumpUntil([&] { return window.got.size() == 2; }, 2s), WaitResult::Done);
    EXPECT_EQ(window.got[1].wParam, 4u);
}

TEST_F(Channel, APeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running a peer as another user needs root";
    InstanceChannel channel = open(15);
    const std::filesystem::path dir = paths::runtimeDir();
    // Folder and socket modes are the first wall; open them so that the peer-uid check is what
    // stands in the foreign peer's way.
    struct Relax {
        // Restores the strict modes on each way out of the test, including a skip or a failed
        // ASSERT, which return early.
        std::filesystem::path dir, socket;
        ~Relax()
        {
            ::chmod(dir.c_str(), 0700);
            ::chmod(socket.c_str(), 0600);
        }
    } relax{dir, instanceSocketPath(15)};
    ::chmod(dir.c_str(), 0711);
    ::chmod(instanceSocketPath(15).c_str(), 0666);
    // Even with these modes relaxed, a parent folder may still shut the other user out. The uid
    // check would then not be reached, so the test is skipped.
    if (!orvextest::canActAsOrdinaryUser(dir))
        GTEST_SKIP() << "uid " << orvextest::kNobody << " cannot reach " << dir;

    QProcess peer;
    std::string out = run(peer, {"foreign", "15"});
    ASSERT_NE(peer.exitCode(), 3) << out;
    EXPECT_EQ(peer.exitCode(), 0) << "the foreign peer got an answer";
    ASSERT_TRUE(waitForError());
    EXPECT_NE(errors[0].find("refused a connection from uid 65534"), std::string::npos) << errors[0];
    pumpUntil([] { return false; }, 20ms);
    EXPECT_TRUE(window.got.empty());
}

TEST_F(Channel, AGoneInstanceFailsAtOnceAndAHungOneInTime)
{
    auto start = std::chrono::steady_clock::now();
    try {
        InstanceLink(16).post(WM_CLOSEREQUEST);
        ADD_FAILURE() << "posted to an instance that does not run";
    } catch (const InstanceChannelError &e) {
        EXPECT_NE(std::string(e.what()).find("instance 16: not running (no socket"), std::string::npos) << e.what();
    }
    // A missing socket file has to be reported straight away, not after a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);

    // A listener that never accepts: the kernel takes the connection, nobody answers.
    const std::filesystem::path path = instanceSocketPath(17);
    int hung = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(hung, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Connections wait in the backlog, so connect succeeds without an accept and the sender is
    // left waiting for an answer.
    ASSERT_EQ(::listen(hung, 4), 0);
    start = std::chrono::steady_clock::now();
    try {
        InstanceLink(17).send(WM_CLOSEREQUEST, 0, 0, {}, 50ms);
        ADD_FAILURE() << "a hung instance answered";
    } catch (const InstanceChannelError &e) {
        EXPECT_NE(std::string(e.what()).find("instance 17: no answer within 50 ms"), std::string::npos) << e.what();
    }
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the sender really waited its 50 ms, the upper one that it gave up
    // soon after.
    EXPECT_GE(took, 50ms);
    EXPECT_LT(took, 1s);

    // Once it is dead its socket file stays behind; a new instance of that number takes over.
    ::close(hung);
    // Closing the listener does not remove its file, so the new channel has to get past a leftover
    // path that a plain bind would reject as in use. The second open must fail because the first
    // channel is alive.
    InstanceChannel channel = open(17);
    EXPECT_THROW(open(17), InstanceChannelError) << "a live instance keeps its number";
}

TEST_F(Channel, MessagesToTheOwnInstanceDoNotWaitOnTheSocket)
{
    InstanceChannel channel = open(18);
    window.answer = 5;
    // This thread would have to both wait for the answer and produce it, so going through the
    // socket would run into the 50 ms limit. The handler's result 5 comes back from the call
    // itself.
    EXPECT_EQ(InstanceLink(18).send(WM_CLOSEREQUEST, 1, 0, {}, 50ms), 5);
    InstanceLink(18).post(WM_OPENPROFILE, 2, 0, {}, 50ms);
    // The posted message arrives through the loop, second after the sent one, so it is found at
    // index 1.
    ASSERT_EQ(pumpUntil([&] { return window.got.size() == 2; }, 1s), WaitResult::Done);
    EXPECT_EQ(window.got[1].wParam, 2u);
}

} // namespace
