/*
 * Carries out the host's picture commands, each a function that reads its fields from the packet
 * at fixed offsets. Loading and script commands take a file name and trailer record from the input
 * strings and go through the file cache or the resource files. Opening and closing repack the
 * packet into a block for the view's extension functions. The drawing commands fill a
 * PictureDrawing and hand it to Draw, which finds the window through WindowOf; DoZoom uses
 * WindowOf directly because it reports an error of its own.
 */
#include "remotegui/PictureCommands.h"

#include "platform/bytes.h"
#include "remotegui/CDwm.h"
#include "remotegui/CommandFields.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/HostWindows.h"
#include "remotegui/ResourceFiles.h"
#include "terminal/ExtFunctionTable.h"

namespace remotegui {

using platform::loadLe16;

// Checks the window before it fetches the file, so a wrong number costs no transfer. An error text
// is set here just for a file the cache could not supply; the other failures answer a bare -1.
int32_t DoLoadPicture(CDwm &dwm, std::span<uint8_t> packet)
{
    const int32_t number = int16_t(loadLe16(packet.data() + 16));
    const int kind = int16_t(loadLe16(packet.data() + 26));
    terminal::CWMObj *obj = dwm.LookupWindow(number, LookupMode::Find);
    auto *window = obj ? dynamic_cast<HostWindow *>(obj->GetWnd()) : nullptr;
    if (!window)
        return -1;
    // The name stays in the OEM code page, as the host's file names are kept.
    const std::optional<InStrings> in = dwm.GetInStrings(1, 1);
    if (!in || in->texts.empty() || in->texts[0].empty())
        return -1;
    const std::optional<std::filesystem::path> local = dwm.cache().GetCachedFile(in->texts[0], in->trailer);
    if (!local) {
        dwm.SetErrorText(PictureNotAvailableText(in->texts[0], dwm.cache().lastError()));
        return -1;
    }
    // A picture box on a push button gives the button its picture.
    if (terminal::CWMObj *father = dwm.LookupWindow(obj->GetParentNumber(), LookupMode::Quiet);
        father && father != obj && father->typeCode() == terminal::wCLASS_BUTTON)
        if (auto *button = dynamic_cast<HostWindow *>(father->GetWnd()))
            return button->loadPicture(*local, 0).value_or(-1);
    return window->loadPicture(*local, kind).value_or(-1);
}

// The packet is not read: name and trailer record come from the input strings, and the answer of
// Load goes back unchanged.
int32_t DoSavePicture(CDwm &dwm, std::span<uint8_t>)
{
    const std::optional<InStrings> in = dwm.GetInStrings(1, 1);
    if (!in || in->texts.empty())
        return -1;
    return dwm.resourceFiles().Load(in->texts[0], in->trailer);
}

namespace {

// The view's picture functions answer the host as its own calls of them do: 0 done, -1 not
// done or no view to do it.
int32_t viewAnswer(std::optional<bool> done) { return done && *done ? 0 : -1; }

} // namespace

int32_t DoOpenPicture(CDwm &dwm, std::span<uint8_t> p)
{
    // The file name goes to the view as the host wrote it.
    const std::optional<InStrings> in = dwm.GetInStrings(1, 0);
    if (!in || in->texts.empty() || in->texts[0].empty())
        return -1;
    // The block's fixed part is 40 bytes: five 32-bit fields at 0 to 19, a 16-bit one at 20, and
    // the trailer record from 22, which has 18 bytes of room. The name follows at 40 and ends with
    // a zero byte.
    std::vector<uint8_t> block(40);
    for (size_t i = 0; i < 5; ++i)
        platform::storeLe32(&block[4 * i], Field32(p, 16 + 4 * i));
    platform::storeLe16(&block[20], Field16(p, 36));
    std::copy(in->trailer.begin(), in->trailer.end(), block.begin() + 22);
    block.insert(block.end(), in->texts[0].begin(), in->texts[0].end());
    block.push_back(0);
    std::string reply;
    return viewAnswer(dwm.host().Station().ExtFunction(terminal::NewPicture, std::move(block), reply));
}

int32_t DoClosePicture(CDwm &dwm, std::span<uint8_t> p)
{
    std::vector<uint8_t> block(4);
    platform::storeLe32(block.data(), Field32(p, 16));
    std::string reply;
    return viewAnswer(dwm.host().Station().ExtFunction(terminal::ClosePicture, std::move(block), reply));
}

namespace {

// Sign extension keeps coordinates left of or above the origin: 0xFFFF is read as -1.
int s16(std::span<const uint8_t> p, size_t at) { return int16_t(Field16(p, at)); }

// Null has two meanings, and missing tells them apart: true when the number names no object, false
// when the object has no HostWindow.
HostWindow *WindowOf(CDwm &dwm, std::span<const uint8_t> p, bool &missing)
{
    terminal::CWMObj *obj = dwm.LookupWindow(s16(p, 16), LookupMode::Find);
    missing = !obj;
    return obj ? dynamic_cast<HostWindow *>(obj->GetWnd()) : nullptr;
}

int32_t Draw(CDwm &dwm, std::span<const uint8_t> p, const PictureDrawing &drawing)
{
    bool missing = false;
    HostWindow *window = WindowOf(dwm, p, missing);
    if (missing)
        return -1;
    // An object without a HostWindow, or one whose drawPicture gives no answer, counts as 0, so
    // the host sees -1 from here for a missing object or when drawPicture itself answers it.
    return window ? window->drawPicture(drawing).value_or(0) : 0;
}

} // namespace

int32_t DoPoint(CDwm &dwm, std::span<uint8_t> p)
{
    PictureDrawing d{PictureDrawing::Op::Point};
    d.x1 = s16(p, 18), d.y1 = s16(p, 20), d.pen = Field32(p, 22), d.mode = s16(p, 26);
    return Draw(dwm, p, d);
}

int32_t DoLine(CDwm &dwm, std::span<uint8_t> p)
{
    PictureDrawing d{PictureDrawing::Op::Line};
    d.x1 = s16(p, 18), d.y1 = s16(p, 20), d.x2 = s16(p, 22), d.y2 = s16(p, 24), d.width = s16(p, 26);
    d.pen = Field32(p, 28), d.pattern = Field16(p, 32), d.mode = s16(p, 34);
    return Draw(dwm, p, d);
}

int32_t DoShape(CDwm &dwm, std::span<uint8_t> p)
{
    // The fill colour comes before the pen colour in this packet, and the two 32-bit fields push
    // pattern, fill style, shape and mode to 36 and beyond.
    PictureDrawing d{PictureDrawing::Op::Shape};
    d.x1 = s16(p, 18), d.y1 = s16(p, 20), d.x2 = s16(p, 22), d.y2 = s16(p, 24), d.width = s16(p, 26);
    d.fill = Field32(p, 28), d.pen = Field32(p, 32), d.pattern = Field16(p, 36);
    d.fillStyle = s16(p, 38), d.shape = s16(p, 40), d.mode = s16(p, 42);
    return Draw(dwm, p, d);
}

int32_t DoArc(CDwm &dwm, std::span<uint8_t> p)
{
    PictureDrawing d{PictureDrawing::Op::Arc};
    d.x1 = s16(p, 18), d.y1 = s16(p, 20), d.x2 = s16(p, 22), d.y2 = s16(p, 24);
    d.x3 = s16(p, 26), d.y3 = s16(p, 28), d.x4 = s16(p, 30), d.y4 = s16(p, 32), d.width = s16(p, 34);
    d.pen = Field32(p, 36), d.pattern = Field16(p, 40), d.mode = s16(p, 42);
    return Draw(dwm, p, d);
}

// These three carry no drawing fields; Draw reads the window number at 16 itself.
int32_t DoFlip(CDwm &dwm, std::span<uint8_t> p) { return Draw(dwm, p, {PictureDrawing::Op::Flip}); }
int32_t DoMirror(CDwm &dwm, std::span<uint8_t> p) { return Draw(dwm, p, {PictureDrawing::Op::Mirror}); }
int32_t DoInverse(CDwm &dwm, std::span<uint8_t> p) { return Draw(dwm, p, {PictureDrawing::Op::Inverse}); }

int32_t DoRotate(CDwm &dwm, std::span<uint8_t> p)
{
    PictureDrawing d{PictureDrawing::Op::Rotate};
    d.degrees = s16(p, 18);
    return Draw(dwm, p, d);
}

int32_t DoZoom(CDwm &dwm, std::span<uint8_t> p)
{
    bool missing = false;
    HostWindow *window = WindowOf(dwm, p, missing);
    if (missing)
        return -1;
    std::string error;
    const std::optional<uint16_t> result =
        window ? window->zoomPicture(s16(p, 18), s16(p, 20), Field16(p, 22), error) : std::nullopt;
    // An empty result means the window cannot zoom. The object exists, as missing was false above,
    // and is looked up again for its number and class in the error text.
    if (!result) {
        const terminal::CWMObj *obj = dwm.LookupWindow(s16(p, 16), LookupMode::Quiet);
        dwm.SetErrorText(ItemClassText("cwZoom", obj->windowNumber(), obj->typeCode(),
                                       "wCLASS_PICTURE_BOX or wCLASS_IMAGE (CWMPictBox)"));
        return -1;
    }
    // An error text does not cancel the result: the text is set and the box's answer still goes
    // back.
    if (!error.empty())
        dwm.SetErrorText("cwZoom: " + error);
    // The 16 bits are widened without sign, so an answer of 0xFFFF reaches the host as 65535 and
    // stays distinct from the -1 of a failure.
    return *result;
}

} // namespace remotegui
