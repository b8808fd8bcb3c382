// The view's colour tables and the colour dialog's swatches dropped on its characters.
#include "terminal/ui/COrvexwsView.h"

namespace terminal::ui {

// Replaces the process-wide colour tables, or changes the one entry behind the character a colour
// was dropped on, then marks the whole view for repainting, since other cells may use that entry.
void COrvexwsView::SetColorTables(const TerminalColorTables &tables)
{
    TerminalColorTables::process() = tables;
    markAllDirty();
}

int COrvexwsView::OnQueryColorDrop(const ColorDrop &drop) const
{
    const QPoint p = mapFromGlobal(drop.screen);
    const int cw = std::max(1, m_mapper.cellWidth()), ch = std::max(1, m_mapper.cellHeight());
    // The sign tests are needed because division truncates towards zero: -3 / 8 would count as
    // column 0.
    return p.x() >= 0 && p.y() >= 0 && p.x() / cw < buffer().cols() && p.y() / ch < buffer().rows() ? 2 : 0;
}

int COrvexwsView::OnColorDrop(const ColorDrop &drop)
{
    if (OnQueryColorDrop(drop) != 2)
        return 0;
    const QPoint p = mapFromGlobal(drop.screen);
    const uint16_t col = uint16_t(p.x() / std::max(1, m_mapper.cellWidth()));
    const uint16_t row = uint16_t(p.y() / std::max(1, m_mapper.cellHeight()));
    const uint8_t a = uint8_t(shownBuffer().GetCellOr(GetBlankCell(), col, row) >> 8);
    TerminalColorTables &t = TerminalColorTables::process();
    if (m_host.genFlags() & kGenAttrMappingMode) {
        // The first map entry equal to the attribute selects the colour; an attribute not in the
        // map changes none.
        const auto &map = attrMap();
        const auto at = std::find(map.begin(), map.end(), a);
        if (at != map.end())
            (drop.background ? t.attrBack : t.attrFore)[size_t(at - map.begin())] = drop.colour;
    } else {
        // Attribute 0x1F uses entry 15 for the foreground and 1 for the background.
        t.palette[drop.background ? (a >> 4) & 0x0F : a & 0x0F] = drop.colour;
    }
    markAllDirty();
    return 1;
}

} // namespace terminal::ui
