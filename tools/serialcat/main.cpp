// Joins standard input and output to a COM port, for people who want to see what a line
// says, or to feed it a file.
//   serialcat [--device PATH] [--baud TEXT] [--parity TEXT] [--word TEXT] [--stop TEXT]
//             [--protocol TEXT] [--describe] COMn
// The setting texts are those of the settings store ("57600", "Even", "W7", "2", "E4").
// --describe prints the port's settings as the line runs them and ends. The program ends at
// the end of its input (after the line has taken it) or when the line hangs up.
#include "serial/CSerial.h"

#include "platform/messagepump.h"
#include "platform/messagequeue.h"
#include "platform/messagetarget.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

class Settings final : public serial::SettingsLocation {
public:
    std::string read(std::string_view section, std::string_view key) override
    {
        auto it = m_values.find(std::string(section) + '/' + std::string(key));
        return it == m_values.end() ? std::string() : it->second;
    }
    void write(std::string_view section, std::string_view key, std::string_view value) override
    {
        m_values[std::string(section) + '/' + std::string(key)] = std::string(value);
    }

private:
    std::map<std::string, std::string> m_values;
};

constexpr platform::MessageId WM_INPUTDONE = platform::WM_USER + 1;

class Console final : public platform::MessageTarget, public serial::LineHost {
public:
    Console();
    void showError(const std::string &report) override { std::cerr << "serialcat: " << report << '\n'; }
    bool runSettingsDialog(unsigned, serial::DCB &, bool &, std::string &) override { return true; }
    serial::SettingsLocation &appSettings() override { return settings; }
    platform::TargetId mainWindow() const override { return id(); }
    std::span<uint8_t> receiveBuffer() override { return m_buffer; }

    Settings settings;
    serial::CSerial *line = nullptr;
    int status = 0;

private:
    platform::LResult onCommNotify(const platform::Message &m)
    {
        [[maybe_unused]] ssize_t n = ::write(1, m_buffer, size_t(m.wParam));
        line->ReleaseReceiveBuffer();
        return 0;
    }
    platform::LResult onLineError(const platform::Message &m)
    {
        std::cerr << "serialcat: " << std::string(m.data.begin(), m.data.end()) << '\n';
        status = 1;
        platform::postQuitMessage(1);
        return 0;
    }
    platform::LResult onInputDone(const platform::Message &)
    {
        platform::postQuitMessage(status);
        return 0;
    }
    uint8_t m_buffer[serial::kReceiveBufferSize];
    static const platform::MessageHandler kHandlers[];
};

const platform::MessageHandler Console::kHandlers[] = {
    platform::handler<&Console::onCommNotify>(platform::WM_COMMNOTIFY),
    platform::handler<&Console::onLineError>(serial::WM_SERIALLINEERROR),
    platform::handler<&Console::onInputDone>(WM_INPUTDONE),
};

Console::Console() : MessageTarget(kHandlers) {}

int usage()
{
    std::cerr << "usage: serialcat [--device PATH] [--baud TEXT] [--parity TEXT] [--word TEXT] [--stop TEXT]\n"
                 "                 [--protocol TEXT] [--describe] COMn\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Console console;
    std::map<std::string, std::string> keys;
    std::string device;
    bool describe = false;
    unsigned port = 0;
    const std::map<std::string, std::string> options{
        {"--baud", "Baud"}, {"--parity", "Parity"}, {"--word", "Word"}, {"--stop", "Stop"}, {"--protocol", "Protocol"}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--describe") {
            describe = true;
        } else if (arg == "--device" && i + 1 < argc) {
            device = argv[++i];
        } else if (options.count(arg) && i + 1 < argc) {
            keys[options.at(arg)] = argv[++i];
        } else if (arg.rfind("COM", 0) == 0 && arg.size() > 3 && arg.find_first_not_of("0123456789", 3) == std::string::npos) {
            port = unsigned(std::stoul(arg.substr(3)));
        } else {
            return usage();
        }
    }
    if (port == 0)
        return usage();
    const std::string section = serial::ComSection(port);
    if (!device.empty())
        console.settings.write(section, "Device", device);
    Settings lineSettings;
    for (const char *key : {"Baud", "Parity", "Word", "Stop", "Protocol"})
        lineSettings.write(section, key, keys.count(key) ? keys[key] : "");
    serial::CSerial line(port, &lineSettings, true, console);
    if (!line.IsConnected())
        return 1;
    if (describe) {
        std::cout << line.GetComDescription() << " on " << line.device() << '\n';
        return 0;
    }
    console.line = &line;
    line.StartWatchThread();
    // Standard input is read on a thread of its own; the main loop delivers what the line says.
    std::thread input([&] {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(0, buf, sizeof buf);
            if (n <= 0 || line.WriteComChar(reinterpret_cast<const uint8_t *>(buf), size_t(n)) != size_t(n))
                break;
        }
        platform::postMessage(console.id(), WM_INPUTDONE);
    });
    input.detach();
    return platform::runMessageLoop();
}
