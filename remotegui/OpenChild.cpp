// Making a host window object: the rules for numbers, rectangles, fathers, tab and group
// styles, and the pixel rectangle a creator gets from the host's cells.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "platform/bytes.h"
#include "remotegui/CDwm.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/FrameInsets.h"
#include "remotegui/HostClasses.h"

namespace remotegui {

using namespace terminal;

std::optional<CreationBlock> CreationBlock::FromPacket(std::span<const uint8_t> packet)
{
    if (packet.size() < kDwmHeaderSize + 24)
        return std::nullopt;
    auto at = [&packet](size_t offset) { return int32_t(platform::loadLe32(packet.data() + offset)); };
    return CreationBlock{at(16), at(20), at(24), at(28), at(32), at(36)};
}

namespace {
uint32_t nowTick()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

int32_t CDwm::OpenChild(const CreationBlock &block, bool local, int32_t number)
{
    // cwNew gives 32-bit cells; the other commands and the window system place windows in
    // 16 bits. Past them a rectangle is refused before any sum or scaling can overflow.
    auto in16 = [](int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    if (!in16(block.left) || !in16(block.top) || !in16(block.width) || !in16(block.height)) {
        auto end = [](int32_t from, int32_t size) { return int64_t(from) + size; };
        SetErrorText(BadRectText(block.left, end(block.left, block.width), block.top, end(block.top, block.height)));
        return -1;
    }
    int32_t width = block.width;
    if (block.type == wCLASS_BUTTON && width < 2)
        width = 2;
    if (!m_host.HasTerminalView())
        return -1;
    // The host's fields are 32 bits wide: the far corner is summed in 64 bits and must fit.
    const int64_t right = int64_t(block.left) + width, bottom = int64_t(block.top) + block.height;
    if (!std::in_range<int>(right) || !std::in_range<int>(bottom)) {
        SetErrorText(BadRectText(block.left, right, block.top, bottom));
        return -1;
    }
    const CellRect cells{block.left, block.top, int(right), int(bottom)};
    if (block.type != wCLASS_IMAGE_LIST && block.type != wCLASS_DIP && !CheckRect(cells))
        return -1;
    const int32_t fatherNumber = block.father >= -3 && block.father <= -1 ? 0 : block.father;
    CWMObj *father = LookupForm(fatherNumber);
    if (!father)
        return -1;
    // Taking the number of the father or of one of its fathers would free the father.
    if (number == 0 || number < -1 || m_windows.IsInFatherChain(number, father)) {
        SetErrorText(ReservedNumberText(number, fatherNumber));
        return -1;
    }
    if (const size_t depth = m_windows.Depth(father) + 1; depth > WindowTable::kMaxDepth) {
        SetErrorText(TooDeepText(fatherNumber, depth));
        return -1;
    }
    if (number == -1)
        number = m_windows.FindFirstFree();
    // The host names windows in 16 bits: a number past them could never be named again.
    if (number > WindowTable::kMaxNumber) {
        SetErrorText(NumberPastLimitText(number));
        return -1;
    }
    if (m_windows.Find(number))
        DeleteWindowNumber(number);
    if (!m_widgets.HasCreator(block.type)) {
        SetErrorText(NoCreatorText(block.type));
        return -1;
    }

    auto obj = std::make_unique<CWMObj>(number, block.type, &cells, nowTick());
    const bool isForm = block.type == wCLASS_FORM;
    const bool group = IsButtonClass(block.type) && father->JoinGroupRing(obj.get(), block.type) == 1;
    if (local)
        m_screenCoords = false;
    else if (isForm)
        // While a host has not asked for a window's status, the step traces let the user
        // try the other placement.
        m_screenCoords = m_host.IsOptionOn(kOptTraceSteps) && !m_statusAsked
                             ? m_host.AskYesNo("Use Screen Coordinates for DWM Create() function ?", true)
                             : true;

    const std::optional<CellRect> pixels = CalcChildRect(fatherNumber, block.type, cells);
    // -1 is the host's word for "centred"; a top-level form has the screen to centre on.
    const bool topLevelForm = isForm && fatherNumber == 0;
    const CreateRequest request{block.type,
                                *pixels,
                                *obj,
                                isForm ? nullptr : GetParentWindow(fatherNumber),
                                IsFocusableClass(block.type),
                                group,
                                block.height,
                                [this](const HostItem &item) -> std::optional<std::filesystem::path> {
                                    if (!item.text)
                                        return std::nullopt;
                                    return cache().GetCachedFile(*item.text, item.fileRecord.value_or(
                                                                                 std::array<uint8_t, 18>{}));
                                },
                                topLevelForm && block.left == -1,
                                topLevelForm && block.top == -1,
                                block.type == wCLASS_GENERIC ? m_defaultFont : std::nullopt};
    // Forms hang on the desktop, not on their father; the father's number stays for lookups.
    if (!isForm)
        father->AddChild(obj.get());
    std::unique_ptr<HostWindow> window = m_widgets.Create(request);
    if (!window) {
        if (!isForm)
            father->RemoveChild(obj.get());
        ReportHostError(kHostErrNoWindowMade, number, true);
        return -1;
    }
    if (const std::optional<CellRect> screen = window->screenRect())
        obj->SetPixelRect(*screen);
    obj->SetWnd(std::move(window));
    CWMObj *made = obj.get();
    if (!m_windows.Insert(number, std::move(obj)))
        return -1;
    if (isForm)
        m_active = made;
    // A menu made under a form or control belongs to it; one under the view waits for its owner.
    if ((block.type == wCLASS_MENU || block.type == wCLASS_CONTEXT_MENU) && !m_windows.IsView(father))
        LinkMenuObject(*made, *father);
    return number;
}

std::optional<CellRect> CDwm::CalcChildRect(int32_t fatherNumber, int32_t type, const CellRect &cells)
{
    CWMObj *father = LookupWindow(fatherNumber >= -3 && fatherNumber <= -1 ? 0 : fatherNumber, LookupMode::Quiet);
    const int32_t fatherClass = father ? father->typeCode() : -1;
    const bool pixelUnits = m_cellWidth == 1 && m_cellHeight == 1;
    int cw = m_cellWidth, ch = m_cellHeight;
    CellRect insets = GetClassFrameInsets(type, pixelUnits, m_statusAsked);
    if (type == wCLASS_GENERIC && m_windows.view()) {
        std::tie(cw, ch) = m_widgets.ViewCell();
        insets.left += cw, insets.right += cw, insets.top += ch, insets.bottom += ch;
    }
    if (cells.left == 0)
        insets.left = 0;
    if (cells.top == 0) {
        if (type == wCLASS_FORM)
            insets.bottom += insets.top;
        insets.top = 0;
    }
    CellRect r = ConvertUnits(cells, cw, ch, &insets);

    const bool onView = !father || m_windows.IsView(father);
    const CWMObj *form = onView ? nullptr : (fatherClass == wCLASS_FORM ? father : father->GetFormObj(true));
    if (m_screenCoords && !onView && form && form->HasWnd())
        if (const std::optional<CellRect> origin = form->GetWnd()->screenRect()) {
            const int dx = -origin->left + cw / 2, dy = -origin->top;
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        }
    if (!pixelUnits) {
        Point offset = GetClassFrameOrigin(fatherClass, pixelUnits, m_statusAsked);
        // Children of a frame or picture sit in the form's window, moved by the father's place.
        if (type != wCLASS_FORM && form && form != father && father->HasWnd() && form->HasWnd()) {
            const std::optional<CellRect> f = father->GetWnd()->screenRect(), o = form->GetWnd()->screenRect();
            if (f && o)
                offset.x += f->left - o->left, offset.y += f->top - o->top;
        }
        r = {r.left + offset.x, r.top + offset.y, r.right + offset.x, r.bottom + offset.y};
    }
    return r;
}

} // namespace remotegui
