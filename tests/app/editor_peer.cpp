// A process of the same user playing the external editor: sends one text command to a running
// instance of the program as WM_COPYDATA and prints the frame's answer.
//
//     editor_peer <instance> <text>
#include "platform/instancechannel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: editor_peer <instance> <text>\n");
        return 2;
    }
    const std::string text = argv[2];
    try {
        const platform::InstanceLink link(uint32_t(std::strtoul(argv[1], nullptr, 10)));
        const auto answer = link.send(platform::WM_COPYDATA, 0, 0,
                                      {reinterpret_cast<const uint8_t *>(text.data()), text.size()},
                                      std::chrono::seconds(20));
        std::printf("%lld\n", static_cast<long long>(answer));
        return 0;
    } catch (const platform::InstanceChannelError &e) {
        std::fprintf(stderr, "editor_peer: %s\n", e.what());
        return 1;
    }
}
