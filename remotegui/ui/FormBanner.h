// A host form's side banner: a band along one edge with two fill colours, an edge colour, a
// title, a caption and an icon. The program gives the widget (its dialogs' banner); the form
// keeps it while it lives.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace remotegui::ui {

class FormBanner {
public:
    // The colours by the host's numbers: 0 first fill, 1 second fill, 2 edge.
    static constexpr int kFirst = 0, kSecond = 1, kEdge = 2;
    virtual ~FormBanner() = default;
    virtual QColor colour(int which) const = 0;
    virtual void setColour(int which, const QColor &colour) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setIcon(const QPixmap &icon, int placement) = 0;
};

// Attaches a banner to a form's window: edge (1 left, 2 top, 4 right, 8 bottom) and fill style.
using BannerMaker = std::function<std::unique_ptr<FormBanner>(QWidget &form, int edge, int style)>;

} // namespace remotegui::ui
