// Demo recordings: the raw host stream of the terminal emulation (kind 0) or of the remote GUI
// (kind 1) written as it arrives into numbered files "QWSDUMP.000" .. "QWSDUMP.999" of the
// kind's folder under the user's data folder, to be played back later. A demo file is the
// bytes exactly as received, with no header or separators.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace app {

// One file opened for binary writing, closed by the destructor.
class CBinDump {
public:
    explicit CBinDump(const std::filesystem::path &file);
    ~CBinDump();
    CBinDump(const CBinDump &) = delete;
    CBinDump &operator=(const CBinDump &) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // The count written, 0 when the file is not open.
    size_t Write(std::span<const uint8_t> bytes);

private:
    FILE *m_file = nullptr;
};

// The first "QWSDUMP.%03d" of the folder that does not exist; none when all 1000 do.
std::optional<std::filesystem::path> NextDemoFile(const std::filesystem::path &folder);

// "Time=%lu mseg, count=%lu cars [%lu bps]", the rate in characters of ten bits a second (no
// rate when no time passed), then "\nDemo finished".
std::string ReplayReport(uint64_t count, uint64_t milliseconds);

class DemoRecorder {
public:
    enum Kind { Emulation = 0, Dwm = 1 };

    // Asks where a finished recording goes: the recording's name in, the chosen name or none
    // (cancelled) out.
    using SaveAs = std::function<std::optional<std::filesystem::path>(int kind, const std::filesystem::path &recording)>;

    // "demos/emu" and "demos/dwm" below the base folder (the user's data folder unless set),
    // created on demand.
    void InitDemoFolders(const std::filesystem::path &base = {});
    const std::filesystem::path &folder(int kind) const { return m_folder[size_t(kind & 1)]; }

    // Without ask: starts a recording of the kind when none runs. With ask: ends the running
    // one and offers to keep it under another name; true when it was confirmed (the caller
    // turns the kind's record switch off then).
    bool StartStopDemo(int kind, bool ask, const SaveAs &saveAs = {});
    void StopDemos(bool ask, const SaveAs &saveAs = {});
    bool IsRecording(int kind) const { return m_pDemo[size_t(kind & 1)] != nullptr; }

    void WriteBinDump(int kind, std::span<const uint8_t> bytes);

private:
    std::array<std::filesystem::path, 2> m_folder;
    std::array<std::filesystem::path, 2> m_strDemoFile;
    std::array<std::unique_ptr<CBinDump>, 2> m_pDemo;
};

} // namespace app
