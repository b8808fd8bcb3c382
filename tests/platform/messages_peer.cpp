// Another instance for the instance channel's tests: posts or sends one message to the
// instance named on the command line, or, as the user nobody, pushes a well-formed frame at
// it over a bare socket to show that the listener refuses a foreign user.
//
//     platform_messages_peer post <instance> <message> <wParam>
//     platform_messages_peer send <instance> <message> <text>     prints the answer
//     platform_messages_peer foreign <instance>                   exit 0: refused, 1: answered
#include "tests/common/childprocess.h"
#include "platform/instancechannel.h"
#include "platform/instanceframe.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

int foreignPeer(uint32_t instance)
{
    // The path is found as root: the runtime folder belongs to root, not to nobody.
    const std::string path = instanceSocketPath(instance).string();
    if (!orvextest::becomeOrdinaryUser()) {
        std::fprintf(stderr, "cannot become uid %u: %s\n", unsigned(orvextest::kNobody), std::strerror(errno));
        return 3;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "cannot connect to %s: %s\n", path.c_str(), std::strerror(errno));
        return 3;
    }
    auto frame = instanceframe::encodeRequest({instanceframe::Kind::Post, WM_OPENPROFILE, 1, 0, {}});
    (void)!::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    uint8_t reply[instanceframe::kAnswerSize];
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ssize_t n = ::recv(fd, reply, sizeof reply, MSG_WAITALL);
    ::close(fd);
    return n > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s post|send|foreign <instance> ...\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const auto instance = uint32_t(std::stoul(argv[2]));
    try {
        if (mode == "foreign")
            return foreignPeer(instance);
        if (argc < 5)
            return 2;
        const auto id = MessageId(std::stoul(argv[3], nullptr, 0));
        InstanceLink link(instance);
        if (mode == "post") {
            link.post(id, WParam(std::stoull(argv[4])));
            return 0;
        }
        if (mode == "send") {
            const std::string text = argv[4];
            LResult result = link.send(id, 0, 0, {reinterpret_cast<const uint8_t *>(text.data()), text.size()});
            std::printf("%lld\n", static_cast<long long>(result));
            return 0;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
