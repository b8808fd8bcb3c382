// The commands that make, place and close host windows, the message-box entry and the
// caption properties: cwCreate, cwNew, cwClose, cwSize, cwMsgBox, cwSetCaption/cwGetCaption.
#include "remotegui/CreateCommands.h"

#include <cstdio>

#include "platform/bytes.h"
#include "platform/codepage.h"
#include "remotegui/CDwm.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/HostText.h"
#include "remotegui/MsgBoxStyle.h"
#include "remotegui/PropertyNames.h"
#include "remotegui/ResourceFiles.h"
#include "remotegui/StationCommands.h"
#include "terminal/CWSWnd.h"

namespace remotegui {

using namespace terminal;
using platform::loadLe16;

namespace {
int16_t s16(std::span<const uint8_t> p, size_t at) { return int16_t(loadLe16(p.data() + at)); }

constexpr uint16_t kEditTitleProperty = 65249, kWriteTitleProperty = 65250;

// The standard box's answer as the host's; a code the host has no counterpart for becomes 0,
// shown to the user under the detailed traces.
int32_t HostAnswerOf(CDwm &dwm, int32_t answer)
{
    const std::optional<int> host = ConvertMsgBoxAnswer(answer);
    if (dwm.host().TraceOn()) {
        char line[96];
        std::snprintf(line, sizeof line, "\nWINDOWS Answer=%08X converted to ORVEX answer=%08X", unsigned(answer),
                      unsigned(host.value_or(kAnsNone)));
        dwm.host().Trace(line);
    }
    if (!host && dwm.host().IsOptionOn(kOptTraceSteps)) {
        const uint16_t okWithExclamation = kHostAppModal | 0x100 | 0x40;
        dwm.widgets().ShowMessageBox({okWithExclamation, true, true, UnknownAnswerText(answer), {}, {}, {}});
    }
    return host.value_or(kAnsNone);
}
} // namespace

int32_t DoCreate(CDwm &dwm, std::span<uint8_t> packet)
{
    const CreationBlock block{s16(packet, 18), s16(packet, 20), s16(packet, 22),
                              s16(packet, 24), s16(packet, 26), s16(packet, 30)};
    // The host reads a failure from the number: the command itself answers 0 either way.
    const int32_t number = dwm.OpenChild(block, false, s16(packet, 16));
    platform::storeLe16(packet.data() + 16, uint16_t(number));
    return 0;
}

int32_t DoNew(CDwm &dwm, std::span<uint8_t> packet)
{
    const std::optional<CreationBlock> block = CreationBlock::FromPacket(packet);
    return block ? dwm.OpenChild(*block, true, -1) : -1;
}

int32_t DoClose(CDwm &dwm, std::span<uint8_t> packet)
{
    const int16_t number = s16(packet, 16);
    if (number == 0)
        return 0;
    if (number == -1)
        return dwm.CloseAllWindows(false);
    return dwm.DeleteWindowNumber(number) ? 0 : -1;
}

int32_t DoSize(CDwm &dwm, std::span<uint8_t> packet)
{
    const int16_t number = s16(packet, 16), col = s16(packet, 18), row = s16(packet, 20);
    int width = s16(packet, 22), height = s16(packet, 24);
    CWMObj *obj = dwm.LookupWindow(number, LookupMode::Quiet);
    if (obj && (width == 0 || height == 0)) {
        const CWMObj::CellPlacement now = obj->GetCellRect();
        width = width ? width : now.width;
        height = height ? height : now.height;
    }
    if (!dwm.CheckRect({col, row, col + width, row + height}))
        return -1;
    if (!obj) {
        const CreationBlock block{col, row, width, height, wCLASS_GENERIC, 0};
        return dwm.OpenChild(block, false, number) == number ? 0 : -1;
    }
    if (CWSWnd *terminal = obj->GetWSWnd()) {
        if (dwm.windows().IsView(obj))
            terminal->ResizeBuffer(uint16_t(width), uint16_t(height));
        else if (CWMObj *view = dwm.windows().view(); view && view->GetWSWnd())
            terminal->ResizeBuffer(view->GetWSWnd()->GetScreenSize().cols, uint16_t(height + 1));
    }
    if (!dwm.windows().IsView(obj)) {
        obj->SetPosPart(2, col);
        obj->SetPosPart(1, row);
        obj->SetPosPart(3, width);
        obj->SetPosPart(4, height);
        // The host placed it: no drift of the user's to correct later.
        if (const std::optional<CellRect> screen = obj->HasWnd() ? obj->GetWnd()->screenRect() : std::nullopt)
            obj->SetPixelRect(*screen);
    }
    return 0;
}

int32_t DoMsgBox(CDwm &dwm, std::span<uint8_t> packet)
{
    const std::optional<InStrings> in = dwm.GetInStrings(3, 2);
    if (!in || in->texts.empty())
        return -1;
    MessageBoxRequest request;
    request.style = CompleteHostStyle(loadLe16(packet.data() + 22));
    request.standardBox = UsesStandardBox(request.style);
    request.modal = IsModalStyle(request.style);
    request.text = in->texts[0];
    request.caption = in->texts.size() > 1 ? in->texts[1] : std::string();
    request.third = in->texts.size() > 2 ? in->texts[2] : std::string();
    // The Help button opens the topic as cwHelp opens a page.
    if (!request.third.empty())
        request.openHelp = [&dwm, topic = request.third] { ShowHelp(dwm, topic, {}); };
    if (!request.standardBox && !request.modal)
        return dwm.HostModelessBox(request);
    if (const std::optional<int32_t> answer = dwm.widgets().ShowMessageBox(request))
        return request.standardBox ? HostAnswerOf(dwm, *answer) : *answer;
    dwm.SetErrorText(MessageBoxNotAvailableText());
    return -1;
}

int32_t SetGetCaption(CDwm &dwm, CWMObj &obj, unsigned property, bool set, const std::string *oemText)
{
    HostWindow *window = dynamic_cast<HostWindow *>(obj.GetWnd());
    switch (property) {
    case HP_CAPTION:
        if (!set)
            return ReadWindowText(dwm, obj, 0);
        if (!oemText || !window)
            return -1;
        SetWindowTextFromOem(obj, *oemText);
        return 0;
    case HP_STATUS_LINE: {
        if (!set) {
            // As cwReadText: an empty text sends no data answer.
            std::string text = obj.GetStatusText();
            if (text.empty())
                return 0;
            TextToHost(text, true);
            text.push_back('\0');
            dwm.SetOutData(std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
            return 0;
        }
        const std::string ansi = oemText ? platform::codepage::oemToAnsi(*oemText) : std::string();
        obj.SetStatusText(ansi);
        if (CWMObj *form = obj.GetFormObj(true))
            if (auto *formWindow = dynamic_cast<HostWindow *>(form->GetWnd()))
                formWindow->showStatusText(ansi);
        return 0;
    }
    case HP_TOOLTIP:
        if (set && window)
            window->setToolTip(oemText ? platform::codepage::oemToAnsi(*oemText) : std::string());
        return 0;
    case HP_EDIT_FILE: case HP_EDIT_FOLDER: {
        const int kind = property == HP_EDIT_FILE ? 3 : 4;
        const std::optional<int> now = window ? window->browseKind() : std::nullopt;
        if (!now)
            return -1;
        if (!set || !oemText)
            return *now == kind ? 1 : 0;
        // An empty text takes the browse button away; a text turns it on for files or folders.
        return window->setBrowseKind(oemText->empty() ? 0 : kind) ? 0 : -1;
    }
    case HP_EDIT_MASK: case HP_EDIT_LIT: case HP_EDIT_CHAR:
        return 0;
    case HP_BANNER_CAPTION: case HP_BANNER_TITLE:
        if (!set)
            return 0;
        return window && window->setBannerText(property == HP_BANNER_TITLE,
                                               oemText ? platform::codepage::oemToAnsi(*oemText) : std::string())
                   ? 0
                   : -1;
    case 97: case 98: case 99:
        // The date-time picker's date, earliest and latest date as decimal numbers.
        if (window && obj.typeCode() == wCLASS_DATE_TIME) {
            if (set) {
                window->setDateText(int(property), oemText ? *oemText : std::string());
                return 0;
            }
            std::string text = window->dateText(int(property)).value_or(std::string());
            text.push_back('\0');
            dwm.SetOutData(std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
            return 0;
        }
        [[fallthrough]];
    default:
        dwm.SetErrorText(UnknownPropertyText(property));
        return 0;
    }
}

namespace {

// The resource-script numbers of cwSetCaption: the text names the script, form, item or menu;
// 20 holds the file's id and 22 the resource slot, the window or the show flag.
int32_t ResourceFileRequest(CDwm &dwm, int16_t number, std::span<const uint8_t> packet)
{
    const std::optional<InStrings> in = dwm.GetInStrings(1, 1);
    const std::string text = in && !in->texts.empty() ? in->texts[0] : std::string();
    const int id = loadLe16(packet.data() + 20);
    const uint16_t value = loadLe16(packet.data() + 22);
    ResourceFiles &files = dwm.resourceFiles();
    switch (number) {
    case -2: return in ? files.Load(text, in->trailer) : -1;
    case -3: return files.RunForm(id, text, value != 0);
    case -4: return files.FindItem(id, value, text);
    case -5: return files.Close(id);
    default: return files.AttachMenu(id, text, int16_t(value), number == -7);
    }
}

} // namespace

int32_t DoSetCaption(CDwm &dwm, std::span<uint8_t> packet)
{
    const int16_t number = s16(packet, 16);
    const uint16_t property = loadLe16(packet.data() + 20);
    if (number == -1 && (property == kEditTitleProperty || property == kWriteTitleProperty)) {
        // The title goes to the editor as one argument, whatever quotes the host put into it.
        const std::string title = dwm.widgets().MainWindowTitle();
        return uint16_t(dwm.widgets().OpenEditor(property == kEditTitleProperty ? "Quilledit.Exe" : "Quillwrite.Exe",
                                                 title));
    }
    if (number <= -2 && number >= -7)
        return ResourceFileRequest(dwm, number, packet);
    CWMObj *obj = dwm.LookupWindow(number, LookupMode::Find);
    if (!obj)
        return -1;
    const std::optional<InStrings> in = dwm.GetInStrings(1, 1);
    const std::string *text = in && !in->texts.empty() ? &in->texts[0] : nullptr;
    return SetGetCaption(dwm, *obj, property, loadLe16(packet.data() + 24) != 0, text);
}

} // namespace remotegui
