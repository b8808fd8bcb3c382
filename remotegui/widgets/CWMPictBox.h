// The host's picture box: a plain child window that paints the committed picture of its
// surface, on which the host draws, loads an image file and zooms it. Left clicks and mouse
// moves go to the host as Click and Move with the cursor position.
#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

#include "remotegui/pictures/PictSurface.h"

namespace terminal {
class CWMObj;
}

namespace remotegui {

class CWMPictBox : public QWidget {
public:
    explicit CWMPictBox(QWidget *parent = nullptr);

    // Makes Click and Move available on the owner.
    void SetOwnerObj(terminal::CWMObj *owner);

    // The work surface becomes what the window shows.
    void Redraw();
    // Runs a drawing operation on the surface and shows the result.
    void Draw(const std::function<void(PictSurface &)> &operation);
    // The file's picture stretched over the box; false (and error) when it cannot be read.
    bool LoadPicture(const std::filesystem::path &file, std::string &error);
    uint16_t Zoom(int xl, int yl, uint16_t flags, std::string &error);

    const PictSurface &surface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // The memory pictures follow the client size, keeping what they show.
    void resizeEvent(QResizeEvent *event) override;

private:
    terminal::CWMObj *m_owner = nullptr;
    PictSurface m_surface;
};

// The mouse-key flags of a mouse message (MK_LBUTTON ...), the value of Click and Move.
uint32_t MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

} // namespace remotegui
