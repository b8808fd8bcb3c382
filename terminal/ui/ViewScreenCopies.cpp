// Copies of the terminal view's screen: its cells drawn into a picture of their own, into a
// painter, as a hard copy or into the main frame's screen file (a bitmap, or the text with one
// byte per cell and CR LF per row).
#include "terminal/ui/COrvexwsView.h"

#include <QPainter>
#include <fstream>

#include "platform/codepage.h"

namespace terminal::ui {

namespace {

// The program's message that the screen file cannot be written (its text names the file).
constexpr unsigned kScreenFileError = 6001;
constexpr uint32_t kGenSoftedHCopy = 0x800, kGenOldSoftHCopy = 0x200000;

} // namespace

print::CDib COrvexwsView::CaptureWindowDib(const QRect &rect, bool keepColours)
{
    print::CDib image(screenPicture(rect), 24);
    if (!keepColours && (m_host.genFlags() & kGenSoftedHCopy))
        image.WhitenBackground();
    return image;
}

int COrvexwsView::PrintScreen(bool print, QPainter *dc, const QRect *source, const QRect *destination)
{
    FlushOutput(true);
    const uint32_t flags = m_host.genFlags();
    const bool blackOnWhite = !dc && (flags & kGenOldSoftHCopy) && (flags & kGenSoftedHCopy);
    // Black on white is the copy's own drawing: the window keeps its colours.
    m_mapper.SetMonochrome(blackOnWhite);
    const QRect from = source ? *source : cellsRect();
    print::CDib image = CaptureWindowDib(from, dc != nullptr);
    m_mapper.SetMonochrome(false);
    applyCellColors(attrMap()[attrState() & 0x0F]);
    if (dc) {
        const QRect to = destination ? *destination : QRect(QPoint(0, 0), from.size());
        return image.Stretch(*dc, to.x(), to.y(), to.width(), to.height());
    }
    if (print)
        return m_peripherals->AddHardCopy(std::move(image));
    const auto target = m_frame ? m_frame->screenFile() : std::nullopt;
    if (!target)
        return 0;
    if (target->bitmap) {
        if (!image.WriteToFile(target->file))
            m_frame->showMessage(kScreenFileError, target->file.string());
        return 0;
    }
    std::ofstream out(target->file, std::ios::binary | (target->append ? std::ios::app : std::ios::trunc));
    if (!out) {
        m_frame->showMessage(kScreenFileError, target->file.string());
        return 0;
    }
    DumpScreen(out);
    return 0;
}

void COrvexwsView::DumpScreen(std::ostream &out) const
{
    const CScreenBuf &b = buffer();
    std::string row;
    for (uint16_t r = 0; r < b.rows(); ++r) {
        row.clear();
        for (uint16_t c = 0; c < b.cols(); ++c)
            row += char(uint8_t(b.GetCellOr(GetBlankCell(), c, r)));
        out << platform::codepage::oemToAnsi(row) << "\r\n";
    }
}

} // namespace terminal::ui
