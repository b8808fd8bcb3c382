/*
 * Loads the pictures that a host item list names, brings them to one size and lets controls look
 * them up by their place in the list. SetList decides which items need loading, and Load appends
 * each image to m_images and notes its index in m_records. MapIndex trusts such a record only
 * while the item still holds the same picture. SetList does not tell the controls; that takes a
 * call of NotifyUsers. List and user point at each other, so whichever is destroyed first clears
 * the link.
 */
#include "remotegui/pictures/ImageListPictures.h"

#include <QPixmap>

#include <algorithm>
#include <cctype>

#include "remotegui/pictures/PictureFile.h"

namespace remotegui {

namespace fs = std::filesystem;

// Looks at the file name without its directories, and finds the extension anywhere in it:
// "arrow.cur.tmp" is a cursor.
PictureKind PictureKindOfFile(const fs::path &file)
{
    std::string name = file.filename().string();
    for (char &c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name.find(".ico") != std::string::npos)
        return PictureKind::Icon;
    if (name.find(".cur") != std::string::npos)
        return PictureKind::Cursor;
    return PictureKind::Bitmap;
}

ImageListPictures::ImageListPictures(QSize imageSize, Resolver resolve)
    : m_size(imageSize), m_resolve(std::move(resolve))
{
}

ImageListPictures::~ImageListPictures()
{
    // Works on a copy because ImagesChanged may change m_users. The link is cleared first, so a
    // user that reacts by taking another list does not call back into this one.
    for (ImageListUser *user : std::vector<ImageListUser *>(m_users)) {
        user->m_images = nullptr;
        user->ImagesChanged();
    }
}

bool ImageListPictures::SetList(std::optional<ItemList> list)
{
    if (!list)
        return true;
    // Pictures stay where the old and the new list still agree; from the first difference on
    // the new items load theirs again.
    size_t same = 0;
    // Two items without a picture also agree. With pictures A, B, C before and A, X, C now, same
    // ends at 1, so C is loaded again as well.
    while (same < m_list.size() && same < list->size() && m_list.at(same) && list->at(same) &&
           m_list.at(same)->picture == list->at(same)->picture)
        ++same;
    for (size_t i = same; i < list->size(); ++i)
        if (HostItem *item = list->at(i))
            item->picture.reset();
    m_list = std::move(*list);
    for (size_t i = 0; i < m_list.size(); ++i)
        if (const HostItem *item = m_list.at(i); item && item->text)
            Load(i);
    return true;
}

void ImageListPictures::Load(size_t i)
{
    HostItem &item = *m_list.at(i);
    // A failed item is not tried again while its flag stays set; SetList does not clear it.
    if (item.failed || item.picture)
        return;
    const std::optional<fs::path> local = m_resolve(item);
    if (!local) {
        item.failed = true;
        return;
    }
    auto picture = std::make_shared<ItemPicture>();
    picture->kind = PictureKindOfFile(*local);
    std::string error;
    const std::optional<QImage> loaded = picture->kind == PictureKind::Bitmap
                                             ? LoadPicture(*local, Qt::white, error)
                                             : LoadIconOrCursor(*local, error);
    if (!loaded || loaded->isNull()) {
        item.failed = true;
        return;
    }
    // Fast scaling blends no colours, so the background keeps its exact value for the comparison
    // below.
    QImage stretched = loaded->scaled(m_size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .convertToFormat(QImage::Format_ARGB32);
    // The two images share pixels until scanLine makes stretched detach, so the menu bitmap keeps
    // its background.
    picture->menuBitmap = stretched;
    if (picture->kind != PictureKind::Icon) {
        // The top-left pixel's colour is the picture's background.
        const QRgb mask = stretched.pixel(0, 0);
        // Each pixel of that exact colour becomes transparent, inside the picture too. Icons are
        // left out and keep the transparency they were loaded with.
        for (int y = 0; y < stretched.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(stretched.scanLine(y));
            std::replace(row, row + stretched.width(), mask, QRgb(0));
        }
    }
    picture->image = stretched;
    // m_images is only ever appended to, so an index given out earlier keeps naming the same
    // image.
    m_images.push_back(picture->image);
    m_records[i] = Record{int(m_images.size() - 1), picture};
    item.picture = picture;
    item.pictureKind = picture->kind;
}

int ImageListPictures::MapIndex(size_t hostIndex) const
{
    const auto r = m_records.find(hostIndex);
    if (r == m_records.end())
        return -1;
    // The record belongs to the list only while the item still holds its picture.
    const HostItem *item = m_list.at(hostIndex);
    return item && item->picture == r->second.picture ? r->second.index : -1;
}

const QImage *ImageListPictures::GetMenuBitmap(size_t hostIndex) const
{
    // The pointer is borrowed from the shared picture and is good only as long as a record or an
    // item holds that picture.
    return MapIndex(hostIndex) < 0 ? nullptr : &m_records.at(hostIndex).picture->menuBitmap;
}

ImageListUser::~ImageListUser()
{
    // ImagesChanged is not called here, because the derived class that implements it is already
    // gone.
    if (m_images)
        m_images->RemoveUser(*this);
}

bool ImageListUser::UseImages(ImageListPictures *images)
{
    if (images == m_images)
        return false;
    if (m_images)
        m_images->RemoveUser(*this);
    m_images = images;
    if (m_images)
        m_images->AddUser(*this);
    ImagesChanged();
    return true;
}

QIcon ImageListUser::IconOf(const HostItem *item) const
{
    // Item image numbers count from 1: number 3 looks up list place 2, and 0 or less means no
    // picture.
    const int image = m_images && item && item->image > 0 ? m_images->MapIndex(size_t(item->image - 1)) : -1;
    return image >= 0 ? QIcon(QPixmap::fromImage(m_images->Image(image))) : QIcon();
}

void ImageListPictures::AddUser(ImageListUser &user)
{
    if (std::find(m_users.begin(), m_users.end(), &user) == m_users.end())
        m_users.push_back(&user);
}

void ImageListPictures::RemoveUser(ImageListUser &user) { std::erase(m_users, &user); }

void ImageListPictures::NotifyUsers()
{
    for (ImageListUser *user : std::vector<ImageListUser *>(m_users))
        user->ImagesChanged();
}

} // namespace remotegui
