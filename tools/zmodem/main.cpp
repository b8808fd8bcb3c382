// Sends or receives files with ZMODEM, YMODEM or XMODEM over a given tty.
//   zmodem send    --tty PATH [--protocol P] [--text] [--replace] FILE...
//   zmodem receive --tty PATH [--protocol P] [--dir FOLDER] [--yes] [--replace] [--xmodem-name N]
// P is zmodem (default), ymodem, xmodem, xmodem-crc or xmodem-1k.
#include "transfer/CZmodem.h"
#include "transfer/TtyLine.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The signal handlers write this while the main flow reads it, which is why it is a volatile
// sig_atomic_t. Nothing clears it again, so one signal stops the rest of the run.
volatile std::sig_atomic_t g_interrupted = 0;

class ConsoleProgress final : public transfer::ZmodemProgress {
public:
    explicit ConsoleProgress(bool verbose) : m_verbose(verbose) {}
    void message(transfer::MessageKind kind, std::string_view text) override
    {
        // Errors are printed with or without -v; other kinds need it.
        if (m_verbose || kind == transfer::MessageKind::Error)
            std::cerr << "zmodem: " << text << '\n';
    }
    void txLine(std::string_view text) override { trace("> ", text); }
    void rxLine(std::string_view text) override { trace("< ", text); }
    void protocol(std::string_view text) override { trace("protocol ", text); }
    void blockLength(unsigned) override {}
    void newFile(std::string_view name, uint64_t length, int64_t, unsigned, unsigned) override
    {
        std::cerr << "zmodem: " << name << " (" << length << " bytes)\n";
    }
    void position(uint64_t) override {}
    void fileDone(uint64_t size) override { trace("done ", std::to_string(size)); }
    void skipped(std::string_view name) override { std::cerr << "zmodem: skipped " << name << '\n'; }
    void finished(uint64_t bytes, bool success) override
    {
        std::cerr << "zmodem: " << (success ? "finished, " : "failed, ") << bytes << " bytes on the line\n";
    }

private:
    void trace(std::string_view what, std::string_view text)
    {
        if (m_verbose)
            std::cerr << "zmodem: " << what << text << '\n';
    }
    bool m_verbose;
};

// The engine's questions to the user. Prompts go to standard error and the answers come from
// standard input.
class ConsoleHost final : public transfer::ZmodemHost {
public:
    explicit ConsoleHost(bool yes) : m_yes(yes) {}
    // This is how a signal reaches the engine: the handler stores 1, and from then on pump returns
    // false.
    bool pump() override { return !g_interrupted; }
    void beep() override { std::cerr << '\a' << std::flush; }
    void notice(const std::string &text) override { std::cerr << "zmodem: " << text << '\n'; }
    // With --yes nothing is read from standard input. Otherwise one line decides: "y" accepts, "q"
    // cancels, and any other text skips the file, including an empty line or "Y". End of input
    // counts as "q", so a run without a usable standard input cancels instead of accepting files.
    transfer::OfferAnswer approve(const transfer::IncomingOffer &offer) override
    {
        if (m_yes)
            return transfer::OfferAnswer::Accept;
        // The append case is tested first, so an offer with both flags set is described as
        // appending, not replacing.
        std::cerr << "Receive \"" << offer.name << "\" into " << offer.folder
                  << (offer.appends  ? " (after the end of the file there)"
                      : offer.exists ? " (replacing the file there)"
                                     : "")
                  << "? [y/n/q] ";
        std::string answer;
        if (!std::getline(std::cin, answer) || answer == "q")
            return transfer::OfferAnswer::Cancel;
        return answer == "y" ? transfer::OfferAnswer::Accept : transfer::OfferAnswer::Skip;
    }

private:
    bool m_yes;
};

int usage()
{
    std::cerr << "usage: zmodem send --tty PATH [--protocol P] [--text] [--replace] [-v] FILE...\n"
                 "       zmodem receive --tty PATH [--protocol P] [--dir FOLDER] [--yes] [--replace]\n"
                 "              [--xmodem-name NAME] [--timeout MS] [-v]\n"
                 "P: zmodem, ymodem, xmodem, xmodem-crc, xmodem-1k\n";
    return 2;
}

// The code depends on the direction as well as the name. For sending, "xmodem" and "xmodem-crc"
// give the same code, since in XMODEM the receiver picks checksum or CRC with its start character.
// For receiving, "xmodem-1k" and "xmodem-crc" are the same. An unknown name returns false and
// leaves code unchanged.
bool protocolCode(const std::string &name, bool sending, int &code)
{
    if (name == "zmodem")
        code = transfer::kZmodem;
    else if (name == "ymodem")
        code = transfer::kYmodemBatch;
    else if (name == "xmodem")
        code = sending ? transfer::kXmodemChecksum : transfer::kXmodemChecksumForced;
    else if (name == "xmodem-crc")
        code = sending ? transfer::kXmodemChecksum : transfer::kXmodemCrc;
    else if (name == "xmodem-1k")
        code = sending ? transfer::kXmodem1K : transfer::kXmodemCrc;
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    const bool sending = mode == "send";
    if (!sending && mode != "receive")
        return usage();
    std::string tty, protocol = "zmodem", xmodemName;
    transfer::ZmodemSettings settings;
    settings.pcFolder = ".";
    bool yes = false, verbose = false;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value so that the loop does not take it for an option or a file name.
        // At the end of the list it gives an empty string: --tty without a path is then refused
        // below, and so is --timeout, because atoi turns empty text into 0.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--tty")
            tty = value();
        else if (a == "--protocol")
            protocol = value();
        else if (a == "--dir")
            settings.pcFolder = value();
        else if (a == "--xmodem-name")
            xmodemName = value();
        else if (a == "--timeout")
            settings.receiveTimeoutMs = settings.sendTimeoutMs = settings.startWaitMs = std::atoi(value().c_str());
        else if (a == "--yes")
            yes = true;
        else if (a == "--replace")
            settings.replace = true;
        else if (a == "--text")
            settings.conversion = 1;
        else if (a == "-v")
            verbose = true;
        else if (!a.empty() && a[0] == '-')
            return usage();
        else
            files.push_back(a);
    }
    // The protocol is resolved only after the loop because this call also fills settings.protocol
    // from the last --protocol given. Since --timeout sets all three times to one value, testing
    // the receive time covers the others.
    if (tty.empty() || !protocolCode(protocol, sending, settings.protocol) || (sending && files.empty()) ||
        settings.receiveTimeoutMs <= 0)
        return usage();
    // Both signals would end the process at once by default. Here they only raise the flag, and
    // the engine stops through pump.
    std::signal(SIGINT, [](int) { g_interrupted = 1; });
    std::signal(SIGTERM, [](int) { g_interrupted = 1; });

    try {
        transfer::TtyLine line(tty);
        ConsoleProgress progress(verbose);
        ConsoleHost host(yes);
        // The engine works with the line, host and progress objects, so it is declared after them
        // and destroyed before them.
        transfer::CZmodem engine(line, host, progress, settings);
        // XMODEM carries no file name, so the receiver can be given one here.
        int r = sending ? engine.send(files) : engine.receive(xmodemName);
        return r == 0 ? 0 : 1;
    } catch (const std::exception &e) {
        std::cerr << "zmodem: " << e.what() << '\n';
        return 1;
    }
}
