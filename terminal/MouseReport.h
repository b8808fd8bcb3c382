// Mouse reporting to the host without widgets: the 9-byte report packet and the event machine
// that turns button and move events into reports, filtered by the host's wishes (which buttons,
// which events, and whether positions go in cells, half cells or pixels).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace terminal {

enum MouseButton : uint8_t { MAIN_BUTTON = 0, MIDDLE_BUTTON = 1, SECONDARY_BUTTON = 2, NO_BUTTON = 128 };
enum ButtonEvent : uint8_t {
    NO_BUTTON_EVENT = 0, DOWN_EVENT = 1, UP_EVENT = 2, DOUBLECLICK_EVENT = 4, DRAG_EVENT = 8, CLICK_EVENT = 16,
};
// Button state flags of a mouse message.
inline constexpr uint32_t MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_MBUTTON = 0x10;

// Mode bits the host sets with MOUSE_EVENTS.
inline constexpr uint8_t kMouseReportMoves = 0x01, kMousePixels = 0x02, kMouseHalfCells = 0x04;
// Status bit of a report after a MOUSE_EVENTS block that failed its check.
inline constexpr uint8_t kMouseCheckError = 0x80;
// Longest press that still counts as a click.
inline constexpr uint64_t kClickMs = 400;
inline constexpr int kPointerShapes = 14;

using MouseReportBytes = std::array<uint8_t, 9>;
// F2 FF status extra x(16) y(16) xor-of-the-eight.
MouseReportBytes MouseReportPacket(uint16_t x, uint16_t y, uint8_t status, uint8_t extra);

class MouseReporter {
public:
    // What the window knows at the time of an event.
    struct Context {
        int cellWidth = 8, cellHeight = 16;
        int scrollX = 0, scrollY = 0; // the window's scroll position in pixels
        uint64_t nowMs = 0;
        bool menuBarHidden = false;
        bool pasting = false;    // the main frame pastes
        bool selecting = false;  // the window is in mouse-selection mode
    };
    struct Outcome {
        std::optional<MouseReportBytes> packet;
        bool capture = false, release = false; // of the mouse, by the window
        bool contextMenu = false;              // the secondary button the host does not want
    };

    // MOUSE_EVENTS: masks of main, middle and secondary, the mode, and the block's check
    // result. A failed check keeps the old masks and marks every later report.
    void SetEvents(const std::array<uint8_t, 3> &masks, uint8_t mode, uint32_t check);
    void SetCheckError(bool failed) { m_bMouseChkError = failed; }
    void SetOn(bool on) { m_bMouseOn = on; }
    bool on() const { return m_bMouseOn; }
    // Whether the pointer's moves are reported: without, a report of the pointer where no
    // button is held says nothing.
    bool ReportsMoves() const { return (m_MouseFlags & kMouseReportMoves) != 0; }
    uint8_t mode() const { return m_MouseFlags; }
    uint8_t mask(int button) const { return m_ButtonEvents[size_t(button)]; }

    // One event at client pixel (x, y); the host's question where the pointer is comes as a move.
    Outcome Event(uint32_t mkFlags, int x, int y, int button, int event, const Context &ctx);
    // The keep-alive: status 0 at (0, 0), always sent.
    MouseReportBytes KeepAlive() const;

private:
    struct Down {
        uint64_t tick = 0;
        int x = -1, y = -1;
    };
    std::optional<MouseReportBytes> packet(int x, int y, uint8_t status, uint8_t extra, const Context &ctx) const;

    std::array<uint8_t, 3> m_ButtonEvents{};
    uint8_t m_MouseFlags = 0;
    std::array<Down, 3> m_Down{};
    std::optional<std::pair<int, int>> m_LastReport;
    bool m_bMouseChkError = false;
    bool m_bMouseOn = false;
};

} // namespace terminal
