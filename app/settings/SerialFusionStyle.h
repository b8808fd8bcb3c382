// Fusion, with the same pixels drawn without Qt's thread pool. Qt's raster engine hands a
// drawing of more than about a hundred spans to its global thread pool and waits for it, and
// the first such drawing starts the pool's threads: Fusion's main window tool bar panel draws
// window-wide lines (a cosmetic line is one span for each pixel), and its group box stretches a
// picture of its own over the whole box (one span for each row). This style fills the panel's
// lines as one-pixel rectangles (one span each) and draws a tall group box in bands of rows.
// Anything it cannot draw the same (a scaled painter, a bar too narrow for its lines to stay
// apart, a bar outside a main window) is Fusion's own drawing.
#pragma once

#include <QProxyStyle>

namespace app::ui {

class SerialFusionStyle : public QProxyStyle {
public:
    // Takes the Fusion style it draws over.
    explicit SerialFusionStyle(QStyle *fusion);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
};

// The name of a style, through the wrapping above: the style a user chose.
QString StyleName(const QStyle &style);

// The style a look puts on the application: the named one, wrapped when it is Fusion; and
// whether a style is that one already (Qt's own Fusion, the one it starts with, is not).
QStyle *CreateLookStyle(const QString &name);
bool IsLookStyle(const QStyle &style, const QString &name);

} // namespace app::ui
