#include "terminal/ui/PreparedPicture.h"

#include <cstring>

namespace terminal::ui {

void PreparedPicture::prepare(QSize size)
{
    if (m_picture.valid() || size.isEmpty())
        return;
    m_size = size;
    m_picture = std::async(std::launch::async, [size] {
        QImage picture(size, kFormat);
        if (!picture.isNull())
            std::memset(picture.bits(), 0, size_t(picture.sizeInBytes()));
        return picture;
    });
}

QImage PreparedPicture::take(QSize size)
{
    if (m_picture.valid()) {
        QImage prepared = m_picture.get();
        if (m_size == size && !prepared.isNull())
            return prepared;
    }
    return QImage(size, kFormat);
}

} // namespace terminal::ui
