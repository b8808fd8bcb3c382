// A style over Fusion that draws the main window's tool bar panel with filled rows instead of
// lines. Qt's raster engine turns a cosmetic line into one span for each pixel and hands a
// window-wide line's spans to its thread pool, whose threads the first frame would start and
// wait for; a filled one-pixel rectangle is one span with the same pixels. Everything else,
// and any panel it cannot draw the same (a scaled painter, a bar too narrow for its lines to
// stay apart, a bar outside a main window), is Fusion's own drawing.
#pragma once

#include <QProxyStyle>

namespace app::ui {

class PanelFillStyle : public QProxyStyle {
public:
    // Takes the Fusion style it draws over.
    explicit PanelFillStyle(QStyle *fusion);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};

// The name of a style, through the wrapping above: the style a user chose.
QString StyleName(const QStyle &style);

// The style a look puts on the application: the named one, wrapped when it is Fusion; and
// whether a style is that one already (Qt's own Fusion, the one it starts with, is not).
QStyle *CreateLookStyle(const QString &name);
bool IsLookStyle(const QStyle &style, const QString &name);

} // namespace app::ui
