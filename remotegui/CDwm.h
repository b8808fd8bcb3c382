// The DWM executor: reads the command stream of one remote-GUI session, puts commands of one or
// two packets together, runs each through the command table and answers with the same packet.
// Events of the host's windows wait in its queue until the host fetches them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostfiles/CDwmCache.h"
#include "remotegui/DwmHost.h"
#include "remotegui/DwmPacket.h"
#include "remotegui/HostWindows.h"
#include "remotegui/WindowTable.h"
#include "remotegui/ItemText.h"
#include "remotegui/MenuLinks.h"
#include "terminal/ObjWindow.h"
#include "terminal/WMEvents.h"

namespace remotegui {

class ResourceFiles;

// The 115-byte packet that carries one event to the host.
inline constexpr size_t kEventPacketSize = 16 + terminal::kDwmMsgSize;
// The notice on the terminal session that an event waits.
inline constexpr uint8_t kEventNotice = 0xEF;

// What OpenChild makes: the cells relative to the father, the type and the father's number.
struct CreationBlock {
    int32_t left, top, width, height, type, father;
    // The six 32-bit values after the header (cwNew's packet); none when it is too short.
    static std::optional<CreationBlock> FromPacket(std::span<const uint8_t> packet);
};

// How LookupWindow treats the number.
enum class LookupMode {
    Find,     // reports a missing number
    Activate, // and makes it the active object with the focus, on top
    Remove,   // takes it out of the table (not deleted)
    Focus,    // and makes it the active object with the focus
    Quiet,    // reports nothing
};

// The text parameters of a two-packet command.
struct InStrings {
    std::vector<std::string> texts; // the strings that were present, in order
    std::array<uint8_t, 18> trailer{};
};

class CDwm : public terminal::DwmServices {
public:
    // link null: a recorded stream is played; answers go nowhere.
    CDwm(DwmHost &host, MediaCommands &media, std::unique_ptr<DwmLink> link, bool push);
    ~CDwm() override;
    CDwm(const CDwm &) = delete;
    CDwm &operator=(const CDwm &) = delete;

    // Reads a batch of n bytes (from data, or from the link when data is null) and runs every
    // packet they complete.
    void AssembleCmd(size_t n, const uint8_t *data);
    long GetAvailableBytes(bool &error);
    // Runs one command given in memory, without reading or answering. texts stand for a
    // second packet's strings; they are the PC's text already (ANSI), as the designer gives them.
    int32_t ExecuteCmdQWS(std::span<uint8_t> packet, std::vector<std::string> texts = {});
    long SendAnswer(std::span<const uint8_t> packet);
    // Runs cwFinish locally.
    void Finish();

    // The running command's text parameters, converted from the host set unless conversion is
    // 0 (1 keeps the OEM code page); none without a second packet.
    std::optional<InStrings> GetInStrings(size_t wanted, int conversion);
    // The running command's second packet as it arrived (header included); none without one.
    std::optional<std::span<const uint8_t>> GetSecondPacket() const;
    // How an item text from the host becomes the PC's (kept in OEM for an OEM font).
    ItemTextConversion ItemConversion(bool keepOem) const;
    // Makes data the running command's second answer (cwData); texts longer than a 16-bit
    // answer can carry are cut and reported.
    void SetOutData(std::span<const uint8_t> data);
    void SetErrorText(std::string text) { m_errorText = std::move(text); }

    // Events.
    bool PostEvent(terminal::CWMObj &from, const terminal::DWMMSG &record) override;
    int32_t MakeRequest(const terminal::DWMMSG &record);
    long PushEvent(const terminal::DWMMSG &record);
    // cwGetMsg: the oldest record into the command packet; 1 when none waits.
    int32_t TakeEvent(std::span<uint8_t> packet);
    // The event trace of a record: every field, as the host's cwGetMsg answer carries it, or
    // the four event values of a queued one; a prefix stands in for the opening banner.
    std::string DumpEvent(const terminal::DWMMSG &record, bool asAnswer, std::string_view prefix);

    void SetReadyToDie(bool on);
    bool IsReadyToDie() const { return m_readyToDie && !m_reading; }
    // A batch is being read and run (its socket's notices are off meanwhile).
    bool IsReading() const { return m_reading; }
    // The stream broke (a packet over the limit): no further commands are taken.
    bool IsBroken() const { return m_broken; }

    MediaCommands &media() { return m_media; }
    // MCI's report on a clip played for a window of the host's (cwPlay's): MciEnd on the
    // window's object, under option 512 on the terminal view's window when it is one of those.
    void MediaEnded(int32_t window);
    DwmHost &host() { return m_host; }
    uint16_t runningCommand() const { return m_runningCode; }
    // Set while cwClipLock keeps the clipboard for the work station.
    bool &clipboardHeld() { return m_clipboardHeld; }

    // The host's windows.
    WindowTable &windows() { return m_windows; }
    HostWindows &widgets() { return m_widgets; }
    // The object of a number, reported when missing (but in Quiet and Remove); it becomes the
    // current object the error reports describe. Remove hands the object out of the table.
    terminal::CWMObj *LookupWindow(int32_t number, LookupMode mode);
    std::unique_ptr<terminal::CWMObj> TakeWindow(int32_t number);
    // Makes a window object; its number, or -1 (reported).
    int32_t OpenChild(const CreationBlock &block, bool local, int32_t number);
    // 1 when an object was removed and deleted, 0 when the number was free.
    int DeleteWindowNumber(int32_t number);
    // The debug menu's window dump: every object of the table, described.
    std::string DumpWindows() const;
    // WM_CHECKDWMOBJ: a window object that must go after its own message handling (a message
    // box's) asks for it; 0 when it was ours and is deleted, 1 when it is no object of the table.
    int OnCheckDwmObj(const void *obj);
    // cwMsgBox's modeless box: a window object of its own under window 0 whose Click tells the
    // button pressed; the object goes after it. Its number, or -1 (reported).
    int32_t HostModelessBox(const MessageBoxRequest &request);
    // cwFinish: every host window goes; withView forgets the terminal view too.
    int32_t CloseAllWindows(bool withView);
    // A father by number (-1 to -3: the terminal view), reported when missing.
    terminal::CWMObj *LookupForm(int32_t number);
    // The window the children of a father go into: its form's, none for the terminal view.
    HostWindow *GetParentWindow(int32_t number);
    terminal::CWMObj *activeObject() const { return m_active; }
    // The host-file cache of the executor, made on first use; its files come through the
    // host's file transfer.
    CDwmCache &cache();
    // The host's resource scripts, made on first use; they go with the executor.
    ResourceFiles &resourceFiles();
    void MakeActive(terminal::CWMObj *obj) { m_active = obj; }
    // The host's text windows step back behind the terminal view (cwSelect of window 0).
    void HideTextWindows();

    // Menus and image lists.
    MenuLinks &links() { return m_links; }
    // The menu bar (or the context menu) of an object; with create, made under the terminal
    // view when it has none. None when it cannot be had.
    terminal::CWMObj *MenuObjectOf(terminal::CWMObj &obj, bool context, bool create);
    // A menu object goes to the object it belongs to: a bar to that object's form.
    void LinkMenuObject(terminal::CWMObj &menu, terminal::CWMObj &target);
    // The image list an object's pictures come from: its own; a menu's owner's; else its form's.
    terminal::CWMObj *GetImgList(const terminal::CWMObj &obj) const;
    // Gives every window that shows pictures the image list its object has now.
    void ApplyImageLists();
    // cwSize and OpenChild: 1 when right >= left and bottom >= top, else reported.
    bool CheckRect(const terminal::CellRect &r);
    // A host error by code (the text of 15000 + code); false when the program has none for it.
    // With the window's line it joins the command's error text, reported after the command with
    // the command's context; without, it is reported at once as it stands (the host's own cwError).
    bool ReportHostError(int code, int32_t window, bool withWindowLine);
    void SetStatusAsked() { m_statusAsked = true; }
    bool statusAsked() const { return m_statusAsked; }
    std::pair<int, int> cellSize() const { return {m_cellWidth, m_cellHeight}; }
    // The executor's default font: "Courier New" fitted to the 8 by 16 cell; none when no
    // size of it fills the cell's width or height.
    void MakeDefaultFont();
    const std::optional<terminal::LogFont> &defaultFont() const { return m_defaultFont; }
    void SetCellSize(int width, int height) { m_cellWidth = width, m_cellHeight = height; }

    // DwmServices.
    terminal::CWMObj *LookupWindow(int32_t number) override { return LookupWindow(number, LookupMode::Quiet); }
    terminal::CWMObj *FindTabStopObj(terminal::CWMObj &form, int32_t &tab) override;
    void ReportCmdError(std::string_view text) override;
    void Trace(std::string_view line) override
    {
        if (m_host.TraceOn())
            m_host.Trace(line);
    }

    // Named warnings (a control's: a tree's levels, a list's columns). Each text has a record
    // of its own, found without regard to case, whose show-again flag the user's "not again"
    // clears: that warning stays silent, the command's other reports do not. The records are
    // kept while warnings are on (the option word's, or a pushing executor's own); otherwise a
    // warning is only traced.
    struct NamedObject {
        std::string name;
        bool showAgain = true;
    };
    NamedObject *FindNamedObject(std::string_view name);
    // The warning is reported after the running host command (at once outside one).
    void NoteNamedObject(const std::string &name);
    // The warning is reported at once; a noted one stays noted.
    void ReportNamedObject(const std::string &name);
    std::optional<terminal::CellRect> ScaleRect(const terminal::CellRect &pixels) override;
    std::optional<terminal::CellRect> CalcChildRect(int32_t father, int32_t type, const terminal::CellRect &cells) override;
    int TrackContextMenu(terminal::CWMObj &obj, int x, int y) override;
    bool OpenDebugBox(terminal::CWMObj &obj, const std::string &caption, const std::string &text) override
    {
        return m_widgets.OpenDebugBox(obj, caption, text);
    }
    void CloseDebugBox(terminal::CWMObj &obj) override { m_widgets.CloseDebugBox(obj); }

private:
    using Buffer = std::vector<uint8_t>;
    void ReadBatch(size_t n, const uint8_t *data);
    // How many bytes the next read takes; 0 stops the batch.
    size_t ReadSize(size_t left);
    bool GrowCurrent(uint32_t len);
    // A packet too long to take: reported, answered with -1, and the stream ends.
    void RefusePacket(uint32_t len);
    void BreakStream(uint32_t len);
    int32_t ExecuteCmd();
    int32_t RunCommand(uint16_t code, std::span<uint8_t> packet);
    // Traces the report; shows it in a box only while the option word asks for that kind and
    // its show-again flag (a command's, a named warning's; none: always) is set.
    void Report(DwmReport kind, const std::string &text, bool *showAgain);
    // The text, then the running command's code and name and the dump of the window it found.
    std::string WithCommandContext(std::string text, uint16_t code) const;
    bool *CommandReportFlag(uint16_t code);
    // The record of a named warning, made when missing; none while warnings are off.
    NamedObject *NamedRecord(const std::string &name);
    // One object out of the table and deleted, with the menus made for it; its children are gone.
    void DeleteOneWindow(terminal::CWMObj &obj);
    bool ReportBoxWanted(DwmReport kind) const;
    void TraceHeader(const char *what, std::span<const uint8_t> packet);
    // The command's parameters by name where the trace knows them, else its bytes.
    void TraceParameters(std::span<const uint8_t> packet);
    uint32_t PacketLength(const Buffer &b) const;

    DwmHost &m_host;
    MediaCommands &m_media;
    HostWindows &m_widgets;
    NoHostFileTransfer m_noTransfer;
    std::unique_ptr<CacheNotices> m_cacheNotices;
    std::unique_ptr<CDwmCache> m_cache;
    std::unique_ptr<ResourceFiles> m_resourceFiles;
    WindowTable m_windows;
    MenuLinks m_links;
    terminal::CWMObj *m_active = nullptr;
    terminal::CWMObj *m_currentObj = nullptr;
    bool m_screenCoords = false;
    bool m_statusAsked = false;
    int m_cellWidth = terminal::kObjCellWidth, m_cellHeight = terminal::kObjCellHeight;
    std::optional<terminal::LogFont> m_defaultFont;
    std::unique_ptr<DwmLink> m_link;
    const bool m_push;

    Buffer m_cmdBuf = Buffer(kInitialBufferSize, 0);
    Buffer m_secondBuf = Buffer(kInitialBufferSize, 0);
    Buffer m_outData = Buffer(kInitialBufferSize, 0);
    Buffer *m_current = &m_cmdBuf;
    uint32_t m_received = 0;
    // How far the previous command's handler may have written into the command buffer.
    size_t m_cmdDirty = 0;
    size_t m_secondDirty = 0;
    bool m_hasSecond = false;
    // The strings of a local command while it runs; none for the host's commands.
    std::optional<std::vector<std::string>> m_localTexts;
    bool m_secondAnswer = false;
    uint16_t m_runningCode = 0;
    std::string m_errorText;
    uint32_t m_commands = 0, m_answers = 0;
    // Per command code: its reports are shown (stable addresses, handed to the report box).
    std::deque<bool> m_reportOn;
    // By the lower-case name.
    std::unordered_map<std::string, NamedObject> m_named;
    NamedObject *m_pendingNamed = nullptr;
    bool m_inHostCommand = false;

    std::deque<terminal::DWMMSG> m_events;
    bool m_reading = false;
    bool m_readyToDie = false;
    bool m_muted = false;
    bool m_broken = false;
    bool m_clipboardHeld = false;
    // Tasks posted for later, and the media window's reports (it may outlive the executor),
    // find out through this whether the executor still lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace remotegui
