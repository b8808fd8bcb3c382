// Fuzz entry of the QCOM client: the input after its first byte is what the server sends, one
// byte per turn of the message pump, through a connect or an end exchange (the first byte's low
// bit); when the input is used up the call drops. Whatever the server sends, the exchange
// ends, and every block the client sends is one whole block with its check byte. (The waits
// of a silent line are the unit tests'.)
#include "serial/qcom/CQcom.h"
#include "serial/qcom/QcomBlock.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_qcom: %s does not hold\n", what);
    std::abort();
}

using namespace serial::qcom;

class ScriptedServer final : public QcomHost {
public:
    explicit ScriptedServer(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    void attach(CQcom &qcom) { m_qcom = &qcom; }

    bool send(uint8_t byte) override
    {
        m_sent.push_back(byte);
        return true;
    }
    void pump() override
    {
        m_now += 1;
        if (m_at < m_bytes.size())
            m_qcom->PutCars(m_bytes.subspan(m_at++, 1));
        else
            m_qcom->OnModemConnectionLost();
    }
    uint64_t nowMs() override { return m_now; }
    void delay(unsigned ms) override { m_now += ms; }
    void beep() override {}
    void openProgress(const std::string &, const std::vector<std::string> &, int *) override {}
    void showProgress(const std::string &) override {}
    void closeProgress() override {}
    void trace(const std::string &) override {}
    QcomLocal readLocal() override
    {
        return {.localPhone = "555 0100", .clientId = {0, 0, 0x39, 0x30, 7, 0}, .shortClientId = false,
                .systemName = "Linux", .systemVersion = "6.1", .terminalClass = 215};
    }
    void writeLocalPhone(const std::string &) override {}
    uint32_t connectionRate() override { return 33600; }

    // The client's bytes: lone control bytes and blocks; a block is whole and its check is right.
    void checkSent() const
    {
        for (size_t at = 0; at < m_sent.size();) {
            if (m_sent[at] != STX) {
                ++at;
                continue;
            }
            mustHold(at + 3 <= m_sent.size(), "a block's length follows its start");
            const size_t n = size_t(m_sent[at + 1]) | size_t(m_sent[at + 2]) << 8;
            mustHold(n > 0 && at + 3 + n + 1 <= m_sent.size(), "a block is sent whole");
            const std::span<const uint8_t> data(m_sent.data() + at + 3, n);
            mustHold(data[0] == kBlockType && m_sent[at + 3 + n] == BlockCheck(data), "a block's check byte is right");
            at += 3 + n + 1;
        }
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
    uint64_t m_now = 1;
    CQcom *m_qcom = nullptr;
    std::vector<uint8_t> m_sent;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    ScriptedServer server(std::span(data + 1, size - 1));
    CQcom qcom(server);
    server.attach(qcom);
    qcom.StartOrEndSession((data[0] & 1) == 0, nullptr, 80, 25);
    qcom.PermissionWord();
    server.checkSent();
    return 0;
}
