// What a terminal window does on screen. The headless window calls these after it changed its
// cells or cursor; the drawing layer implements them, tests and the stream player leave them.
#pragma once

#include <cstdint>
#include <string_view>

#include "terminal/CScreenBuf.h"

namespace terminal {

class WSWndDisplay {
public:
    virtual ~WSWndDisplay() = default;

    // Cells written while drawing happens at once: count cells of one row from col on.
    virtual void drawCells(uint16_t /*col*/, uint16_t /*row*/, uint16_t /*count*/) {}
    // Cells to repaint (inclusive rectangle).
    virtual void invalidate(CellRect /*cells*/) {}
    // Rows from `row` down moved one row up (deleteLine) or down.
    virtual void scrollRows(bool /*deleteLine*/, uint16_t /*row*/) {}
    virtual void beep() {}
    virtual void showCaret(bool /*shown*/) {}
    // The caret's cell, shape or visibility changed.
    virtual void placeCaret() {}
    virtual void setTitle(std::string_view /*title*/) {}
    // New output ends the mouse selection mode.
    virtual void endSelection() {}
    // Clear asks the main frame to check the keyboard layout.
    virtual void checkKbdLayout() {}
};

} // namespace terminal
