// The host's image list without its window: the pictures a host item list names (bitmap,
// icon and cursor files made local through the host-file cache), each stretched to the menu's
// image size into one list of images, with a picture for menu items beside it. The controls
// that show these pictures register as users and refill themselves when the pictures change.
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "remotegui/ItemList.h"

namespace remotegui {

struct ItemPicture {
    QImage image;      // at the list's size; a bitmap's top-left colour is transparent
    QImage menuBitmap; // what a menu item shows
    PictureKind kind;
};

class ImageListPictures;

// A control that shows the list's pictures. It stays attached to its list until either goes.
class ImageListUser {
public:
    ImageListUser() = default;
    virtual ~ImageListUser();
    ImageListUser(const ImageListUser &) = delete;
    ImageListUser &operator=(const ImageListUser &) = delete;

    // Shows the pictures of `images` from now on (none: no pictures); false when it already did.
    bool UseImages(ImageListPictures *images);
    ImageListPictures *images() const { return m_images; }
    // The icon of a host item's picture in the list; a null icon when it has none.
    QIcon IconOf(const HostItem *item) const;

    // The pictures changed: a new list, a list changed or gone (then images() is none).
    virtual void ImagesChanged() = 0;

private:
    friend class ImageListPictures;
    ImageListPictures *m_images = nullptr;
};

class ImageListPictures {
public:
    // The local file of an item's host path; none when it cannot be had.
    using Resolver = std::function<std::optional<std::filesystem::path>(const HostItem &)>;

    ImageListPictures(QSize imageSize, Resolver resolve);
    ~ImageListPictures();
    ImageListPictures(const ImageListPictures &) = delete;
    ImageListPictures &operator=(const ImageListPictures &) = delete;

    // Takes the list (none changes nothing); pictures the old list had loaded at the same
    // places are kept, the others loaded. True when every item was visited.
    bool SetList(std::optional<ItemList> list);
    const ItemList &list() const { return m_list; }
    ItemList &list() { return m_list; }

    const QImage &Image(int index) const { return m_images.at(size_t(index)); }
    // The list's image of a host item's picture; -1 when it has none.
    int MapIndex(size_t hostIndex) const;
    const QImage *GetMenuBitmap(size_t hostIndex) const;
    QSize imageSize() const { return m_size; }

    void NotifyUsers();

private:
    friend class ImageListUser; // attaches and detaches itself
    void AddUser(ImageListUser &user);
    void RemoveUser(ImageListUser &user);
    void Load(size_t i);

    const QSize m_size;
    Resolver m_resolve;
    ItemList m_list;
    std::vector<QImage> m_images;
    struct Record {
        int index;
        std::shared_ptr<const ItemPicture> picture;
    };
    std::map<size_t, Record> m_records;
    std::vector<ImageListUser *> m_users;
};

// How a picture file is taken, by its lower-cased name.
PictureKind PictureKindOfFile(const std::filesystem::path &file);

} // namespace remotegui
