// Fuzz entry of a whole ZMODEM, YMODEM or XMODEM receive (the first byte chooses the protocol,
// whether files are replaced and the text conversion) from a line that carries the input and
// then is gone. Whatever the sender says, every file it offers and every file received is a
// plain name in the private folder, and nothing else appears there but the parts an
// interrupted file keeps ("." name ".zmodem-part").
#include "FuzzFiles.h"

#include "transfer/CZmodem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_zmodem: %s does not hold\n", what);
    std::abort();
}

class InputLine final : public transfer::SerialLine {
public:
    explicit InputLine(std::span<const uint8_t> bytes, size_t piece) : m_bytes(bytes), m_piece(piece) {}
    int read(uint8_t *buf, size_t max, int) override
    {
        if (m_at == m_bytes.size())
            return -1; // the sender hung up
        const size_t n = std::min({max, m_piece, m_bytes.size() - m_at});
        std::memcpy(buf, m_bytes.data() + m_at, n);
        m_at += n;
        return int(n);
    }
    bool write(std::span<const uint8_t>, int, const std::function<bool()> &) override { return true; }
    void purge() override {}
    uint32_t speed() const override { return 115200; }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_piece;
    size_t m_at = 0;
};

// Takes every offer into the private folder and keeps the names it was asked for.
class PrivateFolder final : public transfer::ZmodemHost {
public:
    explicit PrivateFolder(std::string folder) : m_folder(std::move(folder)) {}
    bool pump() override { return true; }
    void beep() override {}
    transfer::OfferAnswer approve(const transfer::IncomingOffer &offer) override
    {
        mustHold(offer.folder == m_folder, "an offer is for the private folder");
        mustHold(!offer.name.empty() && offer.name.find('/') == std::string::npos && offer.name != "." &&
                     offer.name != "..",
                 "an offered file is a plain name");
        offered.insert(offer.name);
        return transfer::OfferAnswer::Accept;
    }
    std::set<std::string> offered;

private:
    std::string m_folder;
};

struct QuietProgress final : transfer::ZmodemProgress {
    void message(transfer::MessageKind, std::string_view) override {}
    void txLine(std::string_view) override {}
    void rxLine(std::string_view) override {}
    void protocol(std::string_view) override {}
    void blockLength(unsigned) override {}
    void newFile(std::string_view, uint64_t, int64_t, unsigned, unsigned) override {}
    void position(uint64_t) override {}
    void fileDone(uint64_t) override {}
    void skipped(std::string_view) override {}
    void finished(uint64_t, bool) override {}
};

constexpr int kProtocols[] = {transfer::kZmodem, transfer::kYmodemBatch, transfer::kXmodemCrc,
                              transfer::kXmodemChecksum};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const fs::path folder = [] {
        const fs::path f = fuzz::scratchDir() / "received";
        fs::create_directory(f);
        return f;
    }();
    for (const auto &entry : fs::directory_iterator(folder))
        fs::remove(entry.path());
    transfer::ZmodemSettings settings;
    settings.protocol = kProtocols[data[0] & 3];
    settings.replace = data[0] & 4;
    settings.conversion = (data[0] >> 3) % 3;
    settings.pcFolder = folder.string();
    settings.receiveTimeoutMs = settings.sendTimeoutMs = settings.startWaitMs = 1;
    InputLine line(std::span(data + 1, size - 1), 1 + (data[0] >> 5) * 37);
    PrivateFolder host(settings.pcFolder);
    QuietProgress progress;
    {
        transfer::CZmodem zmodem(line, host, progress, settings);
        const bool single = settings.protocol <= transfer::kXmodem1K;
        if (single)
            host.offered.insert("xmodem.bin"); // the name a single-file receive is given
        zmodem.receive(single ? "xmodem.bin" : "");
        for (const std::string &path : zmodem.receivedFiles())
            mustHold(fs::path(path).parent_path() == folder, "a received file is in the private folder");
    }
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string suffix = ".zmodem-part";
        const bool part = name.size() > suffix.size() + 1 && name[0] == '.' && name.ends_with(suffix) &&
                          host.offered.count(name.substr(1, name.size() - 1 - suffix.size()));
        mustHold(host.offered.count(name) || part, "only offered files and their parts appear in the folder");
    }
    return 0;
}
