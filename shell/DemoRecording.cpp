// Demo recordings; see DemoRecording.h.
#include "shell/DemoRecording.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <system_error>

namespace app {

namespace {

// $XDG_DATA_HOME/orvexws, by default ~/.local/share/orvexws: the program's folder is read-only.
std::filesystem::path userDataDir()
{
    // Only an absolute XDG_DATA_HOME counts, as a relative one would depend on the current folder.
    // If HOME is unset or empty too, the path starts at /tmp.
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::filesystem::path(data) / "orvexws";
    const char *home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "orvexws";
}

} // namespace

// The x makes the open fail when the file exists, so a recording cannot overwrite another, even if
// the name was taken after NextDemoFile looked.
CBinDump::CBinDump(const std::filesystem::path &file) : m_file(std::fopen(file.c_str(), "wbx")) {}

CBinDump::~CBinDump()
{
    if (m_file)
        std::fclose(m_file);
}

size_t CBinDump::Write(std::span<const uint8_t> bytes)
{
    if (!m_file)
        return 0;
    return std::fwrite(bytes.data(), 1, bytes.size(), m_file);
}

std::optional<std::filesystem::path> NextDemoFile(const std::filesystem::path &folder)
{
    for (unsigned n = 0; n < 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "QWSDUMP.%03u", n);
        std::error_code error;
        const std::filesystem::path file = folder / name;
        // The status is that of the link itself, so a dangling link also counts as a taken name.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
            return file;
    }
    return std::nullopt;
}

std::string ReplayReport(uint64_t count, uint64_t milliseconds)
{
    // For 5000 characters in 2000 ms the rate is 5000 * 10000 / 2000 = 25000 bps.
    std::string report = "Time=" + std::to_string(milliseconds) + " mseg, count=" + std::to_string(count) + " cars ";
    // Ten bits a character; in 64 bits so that neither a short replay nor a long one loses it.
    if (milliseconds > 0)
        report.append("[").append(std::to_string(count * 10000 / milliseconds)).append(" bps]");
    return report + "\nDemo finished";
}

// A folder once set is kept, so a base of one's own must be given before the first StartStopDemo,
// which fills in the default.
void DemoRecorder::InitDemoFolders(const std::filesystem::path &base)
{
    static constexpr const char *kNames[2] = {"emu", "dwm"};
    for (size_t k = 0; k < 2; ++k) {
        if (m_folder[k].empty())
            m_folder[k] = (base.empty() ? userDataDir() : base) / "demos" / kNames[k];
        std::error_code error;
        std::filesystem::create_directories(m_folder[k], error);
    }
}

bool DemoRecorder::StartStopDemo(int kind, bool ask, const SaveAs &saveAs)
{
    if (kind != Emulation && kind != Dwm)
        return false;
    InitDemoFolders();
    const size_t k = size_t(kind);
    // Starting returns false even when it works; true is kept for a confirmed stop.
    if (!m_pDemo[k] && !ask) {
        const std::optional<std::filesystem::path> file = NextDemoFile(m_folder[k]);
        if (!file)
            return false;
        auto dump = std::make_unique<CBinDump>(*file);
        if (dump->isOpen()) {
            m_pDemo[k] = std::move(dump);
            m_strDemoFile[k] = *file;
        }
        return false;
    }
    if (!m_pDemo[k] || !ask)
        return false;
    // Closed before the question, so buffered bytes are in the file before it is renamed. On
    // cancel it stays under its numbered name.
    m_pDemo[k].reset();
    const std::optional<std::filesystem::path> chosen = saveAs ? saveAs(kind, m_strDemoFile[k]) : std::nullopt;
    if (!chosen)
        return false;
    // If the recording's own name is chosen, remove would delete the recording itself, so both
    // steps are skipped.
    if (::strcasecmp(chosen->c_str(), m_strDemoFile[k].c_str()) != 0) {
        std::error_code error;
        std::filesystem::remove(*chosen, error);
        std::filesystem::rename(m_strDemoFile[k], *chosen, error);
    }
    m_strDemoFile[k].clear();
    return true;
}

void DemoRecorder::StopDemos(bool ask, const SaveAs &saveAs)
{
    StartStopDemo(Emulation, ask, saveAs);
    StartStopDemo(Dwm, ask, saveAs);
}

void DemoRecorder::WriteBinDump(int kind, std::span<const uint8_t> bytes)
{
    // Bytes of a kind that is not being recorded are dropped, so callers need no check first.
    if (CBinDump *dump = m_pDemo[size_t(kind & 1)].get())
        dump->Write(bytes);
}

} // namespace app
