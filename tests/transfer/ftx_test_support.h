// Whole FTX transfers against the cycle test host's file service: a session over UDP, TCP or
// an encrypted TCP link, local and host folders of the test's own, and one call per transfer.
#pragma once

#include "SerialFileLine.h"
#include "connection_test_support.h"

#include "transfer/CTransferFile.h"
#include "transfer/SerialBlockStats.h"

#include <filesystem>
#include <memory>
#include <string>

namespace ftxtest {

enum class Transport { Udp, Tcp, Encrypted };
std::string transportName(Transport t);

// The quiet owner, with a cancel after a number of progress reports when asked.
class TestOwner : public transfer::QuietTransferOwner {
public:
    using QuietTransferOwner::QuietTransferOwner;
    void notify(transfer::XferNotice n, uint64_t a, uint64_t b) override;
    int cancelAfterProgress = -1;
    bool keepPartial = false;
    int partialQuestions = 0;
    bool AskRemovePartial(const std::string &) override { return ++partialQuestions, !keepPartial; }
    void ShowWaitBox(const std::string &title, const std::vector<std::string> &lines) override
    {
        waitBoxes.push_back(title);
        waitBoxes.insert(waitBoxes.end(), lines.begin(), lines.end());
        waitBoxOpen = true;
    }
    void WaitBoxCountDown(unsigned secondsLeft) override { countDowns.push_back(secondsLeft); }
    void CloseWaitBox() override { waitBoxOpen = false; }
    bool AskDiagnostic(const std::string &question) override
    {
        diagnostics.push_back(question);
        return diagnosticAnswer;
    }
    std::vector<std::string> diagnostics; // the diagnostic questions asked
    bool diagnosticAnswer = true;
    uint64_t lastPosition = 0;
    std::vector<std::string> waitBoxes; // titles and lines of every box shown
    bool waitBoxOpen = false;
    std::vector<unsigned> countDowns; // the seconds left shown in the box, in order
};

struct Outcome {
    bool ok = false;
    uint16_t error = 0;
    uint16_t result = 0; // ReportError's, when it failed
    double seconds = 0;
};

class FtxTest : public cycletest::CycleTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the host with its file service and a session over the transport.
    void connect(Transport t);
    // From now on the file requests travel on a serial line to the host's file service.
    void takeSerialLine();

    Outcome send(const std::filesystem::path &local, const std::string &hostName, uint16_t options = transfer::opt::kReplace,
                 transfer::TranslateMode mode = transfer::TranslateMode::None);
    Outcome receive(const std::string &hostName, const std::filesystem::path &local,
                    uint16_t options = transfer::opt::kReplace,
                    transfer::TranslateMode mode = transfer::TranslateMode::None);
    Outcome run(int direction, const std::string &source, const std::string &target, uint16_t options,
                transfer::TranslateMode mode);

    std::filesystem::path hostFile(const std::string &hostName) const { return files->pathOf(hostName); }
    std::filesystem::path local(const std::string &name) const { return localDir / name; }
    // Entries of the local folder (temporary files show here).
    size_t localEntries() const;
    bool hostSaw(const std::string &commandPrefix) const;

    uint16_t hostVersion = 320; // the server version the host names
    std::filesystem::path root, localDir;
    std::shared_ptr<sessiontest::HostFileStore> files;
    std::unique_ptr<SerialFileLine> serialLine;
    // A line's statistics the link may point at: declared before it, so it outlives the link.
    transfer::SerialBlockStats lineStats;
    transfer::FtxLink link;
    std::unique_ptr<TestOwner> owner;
    uint16_t ownerOptions = 0;
    std::function<void(TestOwner &)> prepareOwner;
};

void writeFile(const std::filesystem::path &file, const std::string &bytes);
std::string readFile(const std::filesystem::path &file);
std::string randomBytes(size_t n, unsigned seed = 7);
// cmp(1) says the files are equal.
bool sameFiles(const std::filesystem::path &a, const std::filesystem::path &b);
int64_t mtimeOf(const std::filesystem::path &file);
void setMtime(const std::filesystem::path &file, int64_t seconds);

} // namespace ftxtest
