// The view's first picture, made ahead. It is as large as the window (5 MiB at 1280x1024) and
// its first composition writes all of it, each fresh page costing a fault of its own; made and
// touched on a thread of its own as soon as the view knows its size, it is mapped by the time
// the main thread, going on with the start meanwhile, composes it.
//
//     ahead.prepare(size);              // once the cell size is known
//     m_image = ahead.take(size);       // at the first composition
#pragma once

#include <QImage>
#include <QSize>

#include <future>

namespace terminal::ui {

class PreparedPicture {
public:
    static constexpr QImage::Format kFormat = QImage::Format_RGB32;

    // Starts making a picture of that size, unless one is being made already.
    void prepare(QSize size);
    // The prepared picture when it has that size (waiting for it), otherwise a new one; the
    // content is undefined either way.
    QImage take(QSize size);

private:
    QSize m_size;
    std::future<QImage> m_picture;
};

} // namespace terminal::ui
