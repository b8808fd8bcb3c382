// Per-control extra data and its serialised form.
#include "designer/ExtraData.h"

namespace designer {

namespace {

// Measures, writes and reads the extra data of a control: three ids, a zero-terminated status text
// and, for some types, one block that starts with its own header size. extraBlockOf picks the
// block for ExtraSize, WriteExtra and ReadExtra alike, so a change to the layout has to be made in
// all three. The type is not part of the data, so a reader must be given the type the data was
// written for. EditNameList changes the image names in memory, and NameListLength gives their
// serialised length.
constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kSpinHeaderSize = 20;

} // namespace

// The text must hold no zero byte of its own, because ReadZeroText stops at the first one.
void WriteZeroText(platform::LeWriter &out, const std::string &s)
{
    out.bytes({reinterpret_cast<const uint8_t *>(s.data()), s.size()});
    out.u8(0);
}

// The text is collected apart and moved into s only once its zero is found, so s stays unchanged
// on failure. The reader has then used up its data.
bool ReadZeroText(platform::LeReader &in, std::string &s)
{
    std::string text;
    for (;;) {
        if (in.remaining() == 0)
            return false;
        uint8_t c = in.u8();
        if (c == 0)
            break;
        text += char(c);
    }
    s = std::move(text);
    return true;
}

// Types without a block, unknown ones included, carry just the ids and the status text.
ExtraBlock extraBlockOf(uint32_t type)
{
    switch (type) {
    case kTypePushButton: return ExtraBlock::Button;
    case kTypeComboBox: case kTypeListBox: case kTypeTree: case kTypeMenu: case kTypeComboBoxEx:
    case kTypeListView:
        return ExtraBlock::List;
    case kTypeSpin: return ExtraBlock::Spin;
    case kTypeImage: case kTypePicture: return ExtraBlock::Picture;
    case kTypeImageList: return ExtraBlock::ImageList;
    default: return ExtraBlock::None;
    }
}

// Counts one terminator for each name: "a" and "bc" take 2 + 3 = 5 bytes.
size_t NameListLength(const ExtraData &extra)
{
    size_t n = 0;
    for (const auto &name : extra.imageNames)
        n += name.size() + 1;
    return n;
}

// Must equal the number of bytes WriteExtra puts out for the same type and data. A picture with an
// empty status and the file "a.bmp" takes 12 + 1 for ids and status, 12 for the header and 6 for
// the name, 31 in all.
size_t ExtraSize(uint32_t type, const ExtraData &e)
{
    size_t size = 12 + e.status.size() + 1;
    switch (extraBlockOf(type)) {
    case ExtraBlock::Spin: return size + kSpinHeaderSize;
    case ExtraBlock::Picture: return size + kHeaderSize + e.pictureFile.size() + 1;
    case ExtraBlock::ImageList: return size + kHeaderSize + NameListLength(e);
    case ExtraBlock::List:
        size += kHeaderSize;
        // The 4 stands for the terminators of the item's four texts. An item with the text "Red"
        // and nothing else takes 40 + 3 + 4 = 47 bytes.
        for (const auto &item : e.items)
            size += ListItem::kNumericSize + item.text.size() + item.status.size() +
                    item.spareText.size() + item.idName.size() + 4;
        return size;
    default: return size;
    }
}

void WriteExtra(uint32_t type, const ExtraData &e, platform::LeWriter &out)
{
    out.u32(uint32_t(e.value1));
    out.u32(uint32_t(e.value2));
    out.u32(uint32_t(e.value3));
    WriteZeroText(out, e.status);
    switch (extraBlockOf(type)) {
    case ExtraBlock::Spin:
        // The header size counts its own word: five words make 20 bytes here, and three make 12 in
        // the other blocks. Texts and list items that follow are not included.
        out.u32(kSpinHeaderSize);
        out.u32(uint32_t(e.spinValue));
        out.u32(uint32_t(e.spinMinimum));
        out.u32(uint32_t(e.spinMaximum));
        out.u32(uint32_t(e.spinStep));
        break;
    case ExtraBlock::Picture:
        out.u32(kHeaderSize);
        out.u32(e.pictureWord);
        out.u32(e.pictureOptions);
        WriteZeroText(out, e.pictureFile);
        break;
    case ExtraBlock::ImageList:
        out.u32(kHeaderSize);
        out.u32(uint32_t(e.imageNames.size()));
        out.u32(uint32_t(NameListLength(e)));
        for (const auto &name : e.imageNames)
            WriteZeroText(out, name);
        break;
    case ExtraBlock::List:
        out.u32(kHeaderSize);
        out.u32(e.listWord);
        out.u32(uint32_t(e.items.size()));
        for (const auto &item : e.items) {
            // The size word is itself one of the ten words it counts, 40 bytes together.
            out.u32(ListItem::kNumericSize);
            out.u32(item.inUse);
            out.u32(item.number);
            out.u32(item.word);
            out.u32(uint32_t(item.image1));
            out.u32(uint32_t(item.image2));
            out.u32(uint32_t(item.level));
            out.u32(item.flags);
            out.u32(uint32_t(item.id));
            out.u32(item.spare);
            WriteZeroText(out, item.text);
            WriteZeroText(out, item.status);
            WriteZeroText(out, item.spareText);
            WriteZeroText(out, item.idName);
        }
        break;
    default:
        break;
    }
}

// On failure e may already hold part of the data, so the caller should use it only after a true
// result. Bytes left over after the last field are accepted, which leaves room for what a template
// stores behind the extra data.
bool ReadExtra(uint32_t type, std::span<const uint8_t> data, ExtraData &e, std::string &error)
{
    platform::LeReader in(data);
    e.value1 = in.i32();
    e.value2 = in.i32();
    e.value3 = in.i32();
    if (!in.ok() || !ReadZeroText(in, e.status)) {
        error = "extra data: the status text runs past the " + std::to_string(data.size()) + " bytes";
        return false;
    }
    ExtraBlock block = extraBlockOf(type);
    // WriteExtra puts out no block for a push button either, so its flags and icon index keep the
    // values e came with.
    if (block == ExtraBlock::None || block == ExtraBlock::Button)
        return true;
    uint32_t header = in.u32();
    uint32_t expected = block == ExtraBlock::Spin ? kSpinHeaderSize : kHeaderSize;
    if (!in.ok() || header != expected) {
        error = "extra data: block header size " + std::to_string(header) + ", expected " +
                std::to_string(expected);
        return false;
    }
    switch (block) {
    case ExtraBlock::Spin:
        e.spinValue = in.i32();
        e.spinMinimum = in.i32();
        e.spinMaximum = in.i32();
        e.spinStep = in.i32();
        break;
    case ExtraBlock::Picture:
        e.pictureWord = in.u32();
        e.pictureOptions = in.u32();
        if (!in.ok() || !ReadZeroText(in, e.pictureFile)) {
            error = "extra data: the picture file name has no end";
            return false;
        }
        break;
    case ExtraBlock::ImageList: {
        uint32_t count = in.u32();
        uint32_t length = in.u32();
        if (!in.ok() || length > in.remaining()) {
            error = "extra data: name list of " + std::to_string(length) + " bytes runs past the data";
            return false;
        }
        // A reader of its own confines the names to the stated length, so a missing terminator
        // cannot draw in bytes that follow the list.
        platform::LeReader names(in.bytes(length));
        e.imageNames.clear();
        while (names.remaining() > 0) {
            std::string name;
            if (!ReadZeroText(names, name)) {
                error = "extra data: the last image name has no end";
                return false;
            }
            e.imageNames.push_back(std::move(name));
        }
        // The count is stored apart from the length and has to agree with the names found. Empty
        // names count too: the bytes "a", 0, 0 hold two.
        if (e.imageNames.size() != count) {
            error = "extra data: the name list holds " + std::to_string(e.imageNames.size()) +
                    " names, its count says " + std::to_string(count);
            return false;
        }
        break;
    }
    case ExtraBlock::List: {
        e.listWord = in.u32();
        uint32_t count = in.u32();
        // Each item takes at least its numeric part and four terminators.
        if (!in.ok() || uint64_t(count) * (ListItem::kNumericSize + 4) > in.remaining()) {
            error = "extra data: " + std::to_string(count) + " list items cannot fit in " +
                    std::to_string(in.remaining()) + " bytes";
            return false;
        }
        e.items.clear();
        for (uint32_t i = 0; i < count; ++i) {
            ListItem item;
            uint32_t size = in.u32();
            if (size != ListItem::kNumericSize) {
                error = "extra data: list item " + std::to_string(i) + " has the size word " +
                        std::to_string(size) + ", expected 40";
                return false;
            }
            item.inUse = in.u32();
            item.number = in.u32();
            item.word = in.u32();
            item.image1 = in.i32();
            item.image2 = in.i32();
            item.level = in.i32();
            item.flags = in.u32();
            item.id = in.i32();
            item.spare = in.u32();
            if (!in.ok() || !ReadZeroText(in, item.text) || !ReadZeroText(in, item.status) ||
                !ReadZeroText(in, item.spareText) || !ReadZeroText(in, item.idName)) {
                error = "extra data: list item " + std::to_string(i) + " runs past the data";
                return false;
            }
            e.items.push_back(std::move(item));
        }
        break;
    }
    default:
        break;
    }
    // The spin block has no check of its own and relies on this one to catch values cut short.
    if (!in.ok()) {
        error = "extra data: the block runs past the " + std::to_string(data.size()) + " bytes";
        return false;
    }
    return true;
}

// An index past the end appends directly behind the last name and leaves no gap: index 9 in a list
// of two makes the new name number 2. Removing past the end changes nothing and still returns
// true.
bool EditNameList(ExtraData &e, const std::string *name, size_t index)
{
    if (name) {
        if (index >= e.imageNames.size())
            e.imageNames.push_back(*name);
        else
            e.imageNames[index] = *name;
        return true;
    }
    if (index < e.imageNames.size())
        e.imageNames.erase(e.imageNames.begin() + std::ptrdiff_t(index));
    return true;
}

} // namespace designer
