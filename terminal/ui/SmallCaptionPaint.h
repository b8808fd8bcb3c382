// The small caption's drawing: the bar in the caption colour with the title (turned by a
// quarter on a vertical caption), the menu box with its bar glyph, and the minimise and
// maximise buttons raised or pressed, with triangle or flat glyphs.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

namespace terminal::ui::smallcaption {

// The system colours the caption takes.
struct CaptionColours {
    QColor frame, activeCaption, inactiveCaption, captionText, inactiveCaptionText;
};
// The application palette's colours for them.
CaptionColours SystemCaptionColours();

// What the whole caption shows; rectangles in the painter's coordinates.
struct CaptionLook {
    uint32_t style = 0;
    int thickness = 12;
    QString title;
    bool active = false;
    bool maximized = false;
    // Flat glyphs (the look of the oldest Windows classes) in place of triangles.
    bool flatGlyphs = false;
    CaptionColours colours;
};

void DrawSmallCaption(QPainter &painter, const QRect &caption, const CaptionLook &look);
void DrawSmallSysMenuBox(QPainter &painter, const QRect &box, const CaptionLook &look, bool inverted);
// maximizeButton: the maximise (or restore) button, else the minimise one.
void DrawSmallButton(QPainter &painter, const QRect &button, const CaptionLook &look, bool maximizeButton,
                     bool pressed);

} // namespace terminal::ui::smallcaption
