// A work station for the executor's tests: its values are set by the test, and what the
// commands asked of it is recorded (emulation commands with their blocks, transfers, programs,
// emulated bytes, pointer moves, clipboard, help pages, web addresses).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "remotegui/WorkStation.h"

namespace remotegui::test {

// Answers the executor from plain public fields and notes the arguments it was called with.
// RecordingHost owns one and hands it out through Station(); a test fills the fields, sends a
// command, then reads the records. A recorded call is noted before its prepared result is
// returned, so a call answered with failure still shows up. The record vectors grow over the whole
// test, while emulated holds the latest call's bytes. The clipboard and the cached files are small
// maps, looked up by format and by host file name.
struct FakeStation final : WorkStation {
    uint32_t instance = 0x400000, address = 0x0100007F, options2 = 0;
    uint16_t compat = 260, version = 320;
    bool spanish = false;
    std::optional<ScreenCells> cells = ScreenCells{80, 25};
    bool pointerMoves = true;
    std::vector<std::pair<int, int>> pointer;
    PointerState pointerState;

    bool viewCommands = true;
    // Holds copies of the texts, because the block itself comes by reference from the caller.
    struct EmuCall {
        int command;
        uint8_t firstByte;
        std::vector<std::string> texts; // of the fields at 0 and 4
        uint32_t at8;
    };
    // RunFtx adds its calls here too, with command 0, so once both kinds of call are mixed an
    // index here no longer matches the same index in ftxDirections.
    std::vector<EmuCall> emuCalls;
    int32_t transferResult = 0, programResult = 0;
    std::vector<int> ftxDirections;
    struct ProgramCall {
        std::vector<std::string> texts; // command, verb, parameters, folder
        uint32_t value;
    };
    std::vector<ProgramCall> programs;
    std::vector<uint8_t> emulated;

    // Extended functions: what each answers (none: no view), and what it was given.
    std::map<int, std::pair<bool, std::string>> ext;
    // False makes ExtFunction answer nullopt whatever ext holds; the call is recorded all the
    // same.
    bool extView = true;
    std::vector<std::pair<int, std::vector<uint8_t>>> extCalls;
    std::optional<std::string> printerName;

    bool mayRead = true;
    std::map<unsigned, std::string> clipboard;
    // Set: the clipboard is a real one, read and written through these.
    std::function<std::optional<std::string>(unsigned)> readClipboard;
    // The two hooks are tested separately: with just one set, the other direction still goes
    // through the clipboard map.
    std::function<size_t(const std::string &, unsigned)> writeClipboard;
    std::vector<std::pair<std::string, unsigned>> clipboardSets;

    std::map<std::string, std::string> cache; // host file -> local file
    std::function<void()> onCachedFile;       // runs while the command is running
    std::string cacheFolder = "/cache/";
    int madeFiles = 0;
    std::vector<std::string> discarded;
    std::vector<std::pair<std::string, std::string>> helpPages;
    std::vector<std::string> missingHelpPages;
    std::vector<bool> ftxWaits;
    std::vector<std::string> webAddresses;
    bool userOpensWeb = true;

    uint32_t InstanceHandle() const override { return instance; }
    uint32_t OwnAddress() const override { return address; }
    uint16_t CompatVersion() const override { return compat; }
    uint16_t StationVersion() const override { return version; }
    uint32_t RemoteGuiOptions2() const override { return options2; }
    bool IsSpanishKeyboard() const override { return spanish; }
    std::optional<ScreenCells> PointerCells() const override { return cells; }
    PointerState Pointer() const override { return pointerState; }
    // The move is noted even when pointerMoves reports failure. pointerState is left alone, so
    // Pointer() does not follow the move.
    bool MovePointerToCell(int column, int row) override
    {
        pointer.emplace_back(column, row);
        return pointerMoves;
    }
    bool RunEmulationCommand(int command, terminal::EmuData &block) override
    {
        emuCalls.push_back({command, block[0], {std::string(block.textAt(0)), std::string(block.textAt(4))},
                            block.u32(8)});
        return viewCommands;
    }
    // ftxWaits and ftxDirections gain one entry per call, so the same index in both describes the
    // same transfer.
    int32_t RunFtx(const terminal::EmuData &block, int direction, bool wait) override
    {
        ftxWaits.push_back(wait);
        emuCalls.push_back({0, block[0], {std::string(block.textAt(0)), std::string(block.textAt(4))}, block.u32(8)});
        ftxDirections.push_back(direction);
        return transferResult;
    }
    int32_t ExecuteWinApp(const terminal::EmuData &block, const std::string &verb, const std::string &parameters,
                          const std::string &folder) override
    {
        programs.push_back({{std::string(block.textAt(0)), verb, parameters, folder}, block.u32(8)});
        return programResult;
    }
    bool Emulate(std::span<const uint8_t> bytes) override
    {
        // Replaces the bytes of the call before, so a test that expects several calls has to look
        // between them.
        emulated.assign(bytes.begin(), bytes.end());
        return viewCommands;
    }
    // Three outcomes: nullopt without a view, false with reply untouched for a function not in
    // ext, otherwise the stored pair. An entry {false, "x"} returns false but still sets reply to
    // "x".
    std::optional<bool> ExtFunction(int function, std::vector<uint8_t> payload, std::string &reply) override
    {
        extCalls.emplace_back(function, std::move(payload));
        if (!extView)
            return std::nullopt;
        const auto it = ext.find(function);
        if (it == ext.end())
            return false;
        reply = it->second.second;
        return it->second.first;
    }
    std::optional<std::string> PrinterNameAnswer() override { return printerName; }
    bool MayReadClipboard() const override { return mayRead; }
    // Does not consult mayRead. A format without an entry gives nullopt, which differs from an
    // entry holding an empty text.
    std::optional<std::string> ClipboardText(unsigned format) override
    {
        if (readClipboard)
            return readClipboard(format);
        const auto it = clipboard.find(format);
        return it == clipboard.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    size_t SetClipboardText(const std::string &text, unsigned format) override
    {
        // With the hook set, neither clipboardSets nor the map sees the text, and the hook's own
        // count is returned. Without it the result is the length in bytes, 3 for "abc".
        if (writeClipboard)
            return writeClipboard(text, format);
        clipboardSets.emplace_back(text, format);
        clipboard[format] = text;
        return text.size();
    }
    // The 18 bytes are ignored: a file is found by its host name alone.
    std::optional<std::string> CachedFile(const std::string &hostFile, const std::array<uint8_t, 18> &) override
    {
        // Runs before the lookup, so a hook that adds the host file to cache lets this same call
        // find it.
        if (onCachedFile)
            onCachedFile();
        const auto it = cache.find(hostFile);
        return it == cache.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // Compares the beginning of the path and never looks at the disk: "/cache/made1.bmp" is in the
    // cache, "/tmp/made1.bmp" is not.
    bool IsInCache(const std::string &localFile) const override { return localFile.starts_with(cacheFolder); }
    std::optional<std::string> NewCacheFile(const std::string &extension) override
    {
        // Makes up a name and creates no file. The counter rises first and the extension is
        // appended as given, so ".bmp" yields "/cache/made1.bmp", then "/cache/made2.bmp".
        return cacheFolder + "made" + std::to_string(++madeFiles) + extension;
    }
    // Notes the name only; an entry in cache stays and can still be found.
    void DiscardCacheFile(const std::string &localFile) override { discarded.push_back(localFile); }
    void ShowHelpPage(const std::string &localFile, const std::string &hostFile) override
    {
        helpPages.emplace_back(localFile, hostFile);
    }
    void ShowMissingHelpPage(const std::string &hostFile) override { missingHelpPages.push_back(hostFile); }
    bool OpenWebAddress(const std::string &page) override
    {
        webAddresses.push_back(page);
        return userOpensWeb;
    }
};

} // namespace remotegui::test
