// Building and reading dialog templates.
#include "designer/DialogTemplate.h"

#include <cctype>
#include <strings.h>


namespace designer {

namespace {

using platform::LeReader;
using platform::LeWriter;

// The class names the designer compares named classes with, by class index.
constexpr std::string_view kClassNames[] = {
    "Button", "ScrollBar", "Edit", "Static", "ListBox", "ComboBox", "msctls_updown32",
    "ImageList", "SysListView32", "ComboBoxEx32", "SysTreeView32", "Menu",
};
// Runs parallel to kClassNames for indexes 0 to 11. The zeros at 12 and 13 stand for no class, and
// 14 and 15 have no name, so progress bars and date fields are recognised by ordinal only.
constexpr uint16_t kClassOrdinals[] = {0x80, 0x84, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87,
                                       0x88, 0x89, 0x90, 0x91, 0x00, 0x00, 0x92, 0x93};

// Pads with zeros to a multiple of four counted from the start of the template: 10 bytes become
// 12, and 12 stay 12. BlockReader::align skips the same padding.
void align(std::vector<uint8_t> &out)
{
    while (out.size() % 4)
        out.push_back(0);
}

// The word 0xFFFF announces an ordinal; without it the field is a zero-terminated text.
// BlockReader::name tells them apart by that word.
void writeName(LeWriter &w, const NameOrOrdinal &n)
{
    if (n.isOrdinal) {
        w.u16(0xFFFF);
        w.u16(n.ordinal);
    } else {
        WriteZeroText(w, n.text);
    }
}

void writeEvents(LeWriter &w, const std::vector<TemplateEvent> &events)
{
    w.u32(uint32_t(events.size()));
    for (const auto &e : events) {
        w.u32(e.code);
        WriteZeroText(w, e.handler);
    }
}

constexpr uint32_t kAdditionsMark = 0x31584851; // "QHX1"

// A presence byte, then the fields in the very order readItem takes them; nothing in the data
// names a field, so both functions must change together. The item's events are not written, and an
// item read back has none from here.
void writeItem(LeWriter &w, const std::optional<CQhDlg> &item)
{
    w.u8(item ? 1 : 0);
    if (!item)
        return;
    const CQhDlg &d = *item;
    w.u16(d.kind);
    // Negative numbers keep their bits: -5 goes out as 0xFFFB and i16() reads -5 again.
    for (int16_t v : {d.x, d.y, d.width, d.height})
        w.u16(uint16_t(v));
    w.u32(uint32_t(d.value));
    w.u32(d.flags);
    w.u32(d.colour1);
    w.u32(d.colour2);
    w.u32(uint32_t(d.iconIndex));
    for (const std::string *text : {&d.name, &d.caption, &d.status, &d.tooltip, &d.picture, &d.bannerIcon,
                                    &d.bannerPicture, &d.menuName, &d.contextMenuName})
        WriteZeroText(w, *text);
}

bool readItem(LeReader &in, std::optional<CQhDlg> &item)
{
    // A zero byte means that there is no item, which is a success. ok() still decides, so data
    // that ends before this byte counts as a failure.
    if (in.u8() == 0)
        return in.ok();
    CQhDlg d;
    d.kind = in.u16();
    for (int16_t *v : {&d.x, &d.y, &d.width, &d.height})
        *v = in.i16();
    d.value = in.i32();
    d.flags = in.u32();
    d.colour1 = in.u32();
    d.colour2 = in.u32();
    d.iconIndex = in.i32();
    // The numbers above are not checked one by one; the ok() test before each text catches a read
    // past the end among them.
    for (std::string *text : {&d.name, &d.caption, &d.status, &d.tooltip, &d.picture, &d.bannerIcon,
                              &d.bannerPicture, &d.menuName, &d.contextMenuName})
        if (!in.ok() || !ReadZeroText(in, *text))
            return false;
    // The caller's item is set only once every field has been read.
    item = std::move(d);
    return in.ok();
}

// Additions that equal the defaults produce no bytes, so such a block holds the kind's own data
// alone. A new field has to be written here and read in readAdditions at the same place.
std::vector<uint8_t> additionsBytes(const ItemAdditions &a)
{
    std::vector<uint8_t> out;
    if (a == ItemAdditions{})
        return out;
    LeWriter w(out);
    w.u32(kAdditionsMark);
    writeItem(w, a.origin);
    for (int16_t v : {a.openedLeft, a.openedTop, a.openedRight, a.openedBottom})
        w.u16(uint16_t(v));
    w.u32(a.kindFlags);
    w.u32(a.buttonFlags);
    w.u32(uint32_t(a.iconIndex));
    WriteZeroText(w, a.contextMenu);
    w.u32(uint32_t(a.fontHeight));
    w.u8(a.cellMode ? 1 : 0);
    writeItem(w, a.banner);
    return out;
}

// Additions that do not read whole are left out: the layout's own data stands without them.
ItemAdditions readAdditions(std::span<const uint8_t> data)
{
    LeReader in(data);
    ItemAdditions a;
    // The mark tells additions from other bytes left over after the kind's own data; a tail that
    // is too short or lacks it gives empty additions.
    if (data.size() < 4 || in.u32() != kAdditionsMark || !readItem(in, a.origin))
        return {};
    for (int16_t *v : {&a.openedLeft, &a.openedTop, &a.openedRight, &a.openedBottom})
        *v = in.i16();
    a.kindFlags = in.u32();
    a.buttonFlags = in.u32();
    a.iconIndex = in.i32();
    if (!in.ok() || !ReadZeroText(in, a.contextMenu))
        return {};
    a.fontHeight = in.i32();
    a.cellMode = in.u8() != 0;
    if (!in.ok() || !readItem(in, a.banner))
        return {};
    return a;
}

// The additions follow the kind's own data inside one block, under one size: 12 bytes of its own
// and a tail of 40 give 52. The reader splits them at ExtraSize, so that function must agree with
// what WriteExtra writes.
void writeExtra(LeWriter &w, uint32_t type, const ExtraData &extra, const ItemAdditions &additions)
{
    const std::vector<uint8_t> tail = additionsBytes(additions);
    w.u32(uint32_t(ExtraSize(type, extra) + tail.size()));
    WriteExtra(type, extra, w);
    w.bytes(tail);
}

// Reads fields of one block; the first fault is kept with the offset it happened at.
class BlockReader {
public:
    explicit BlockReader(std::span<const uint8_t> block) : m_block(block), m_in(block) {}

    // Two kinds of fault count: those reported through fail() and reads past the end, which only
    // m_in knows of.
    bool ok() const { return m_error.empty() && m_in.ok(); }
    size_t pos() const { return m_in.pos(); }
    // Later faults mostly follow from the first, so they do not replace its message.
    void fail(const std::string &what)
    {
        if (m_error.empty())
            m_error = what + " at offset " + std::to_string(m_in.pos()) + " of the " +
                      std::to_string(m_block.size()) + "-byte template";
    }
    // A read past the end gets its message only here, so call this once ok() has turned false.
    // Without a fault the text is empty.
    const std::string &error()
    {
        if (m_error.empty() && !m_in.ok())
            fail("a field runs past the end");
        return m_error;
    }
    LeReader &in() { return m_in; }

    std::string text(const char *what)
    {
        std::string s;
        if (!ReadZeroText(m_in, s))
            fail(std::string(what) + " has no terminating zero");
        return s;
    }
    NameOrOrdinal name(const char *what)
    {
        // Looks at two bytes without taking them, since a text must be read from its first byte.
        // The bytes FF FF 82 00 give ordinal 0x82. With fewer than two bytes left the field is
        // read as text, which reports the fault if there is one.
        if (m_in.remaining() >= 2 && platform::loadLe16(&m_block[m_in.pos()]) == 0xFFFF) {
            m_in.skip(2);
            return NameOrOrdinal::Ordinal(m_in.u16());
        }
        return NameOrOrdinal::Text(text(what));
    }
    std::vector<TemplateEvent> events()
    {
        // The count is checked in 64 bits before the loop: 0x33333334 times 5 would wrap to 4 in
        // 32 bits and pass.
        uint32_t count = m_in.u32();
        std::vector<TemplateEvent> list;
        // An entry takes at least its code and a terminator.
        if (uint64_t(count) * 5 > m_in.remaining()) {
            fail("an event count of " + std::to_string(count));
            return list;
        }
        for (uint32_t i = 0; i < count && ok(); ++i) {
            TemplateEvent e;
            e.code = m_in.u32();
            e.handler = text("an event handler name");
            list.push_back(std::move(e));
        }
        return list;
    }
    void extra(uint32_t type, ExtraData &out, ItemAdditions &additions)
    {
        // This size covers the kind's own data and the additions together.
        uint32_t size = m_in.u32();
        if (!m_in.ok() || size > m_in.remaining()) {
            fail("extra data of " + std::to_string(size) + " bytes");
            return;
        }
        std::string error;
        // Takes the whole block at once, so the next field starts at the right place however much
        // of it ReadExtra uses.
        const std::span<const uint8_t> data = m_in.bytes(size);
        if (!ReadExtra(type, data, out, error)) {
            fail(error);
            return;
        }
        // ExtraSize is asked after ReadExtra because it depends on the data just read. Bytes
        // beyond it are the additions; without any, the caller's additions stay as passed in.
        if (const size_t own = ExtraSize(type, out); own < data.size())
            additions = readAdditions(data.subspan(own));
        // The layout gives a button no icon: the additions do.
        out.buttonFlags = additions.buttonFlags;
        out.iconIndex = additions.iconIndex;
    }
    void align()
    {
        // Rounds up to a multiple of four: 13 becomes 16, and 16 stays.
        size_t next = (m_in.pos() + 3) & ~size_t(3);
        if (next > m_block.size())
            next = m_block.size(); // the last item may end without padding
        m_in.seek(next);
    }

private:
    // The same bytes that m_in reads, so that name() can look ahead at m_in's position and
    // messages can give the size.
    std::span<const uint8_t> m_block;
    LeReader m_in;
    std::string m_error;
};

} // namespace

// Several types share a class, such as the four button types at 0x80. The type itself is not
// stored, so TypeFromClass needs the style as well to find it again.
uint16_t ClassOrdinalOf(uint32_t type)
{
    switch (type) {
    case kTypePushButton: case kTypeCheckBox: case kTypeOption: case kTypeFrame: return 0x80;
    case kTypeHScroll: case kTypeVScroll: return 0x84;
    case kTypeTextBox: return 0x81;
    case kTypeListBox: return 0x83;
    case kTypeComboBox: return 0x85;
    case kTypeSpin: return 0x86;
    case kTypeImageList: return 0x87;
    case kTypeListView: return 0x88;
    case kTypeComboBoxEx: return 0x89;
    case kTypeTree: return 0x90;
    case kTypeMenu: return 0x91;
    case kTypeProgress: return 0x92;
    case kTypeDateTime: return 0x93;
    default: return 0x82; // labels, frame labels, images and pictures are statics
    }
}

// An empty result means that the class is known or taken as a static, but the low style bits fit
// no control type.
std::optional<uint32_t> TypeFromClass(const NameOrOrdinal &cls, uint32_t style)
{
    int index = 3; // anything unknown is a static
    if (cls.isOrdinal) {
        // Zero entries are passed over, so an ordinal of 0 does not match the unused places and
        // stays a static.
        for (int i = 0; i < 16; ++i)
            if (kClassOrdinals[i] != 0 && kClassOrdinals[i] == cls.ordinal)
                index = i;
    } else {
        // Equal lengths are required before the comparison without case: "BUTTON" matches, "Butt"
        // does not.
        for (int i = 0; i < 12; ++i)
            if (cls.text.size() == kClassNames[i].size() &&
                ::strncasecmp(cls.text.c_str(), kClassNames[i].data(), cls.text.size()) == 0)
                index = i;
    }
    // For buttons and statics these four bits choose the variety: 0x50010103 ends in 3, a check
    // box, and 0x50000107 ends in 7, a frame.
    uint32_t low = style & 0xF;
    switch (index) {
    case 0:
        switch (low) {
        case 0: case 1: case 8: case 10: case 11: return kTypePushButton;
        case 2: case 3: case 5: case 6: return kTypeCheckBox;
        case 4: case 9: return kTypeOption;
        case 7: return kTypeFrame;
        case 12: case 13: case 14: return kTypeLabel;
        default: return std::nullopt;
        }
    // Bit 0 of a scroll bar's style makes it vertical.
    case 1: return style & 1 ? kTypeVScroll : kTypeHScroll;
    case 2: return kTypeTextBox;
    case 3:
        switch (low) {
        case 0: case 1: case 2: case 10: case 11: case 12: case 15: return kTypeLabel;
        case 7: case 8: case 9: return kTypeFrameLabel;
        case 14: return kTypeImage;
        default: return std::nullopt;
        }
    case 4: return kTypeListBox;
    case 5: return kTypeComboBox;
    case 6: return kTypeSpin;
    case 7: return kTypeImageList;
    case 8: return kTypeListView;
    case 9: return kTypeComboBoxEx;
    case 10: return kTypeTree;
    case 11: return kTypeMenu;
    case 14: return kTypeProgress;
    case 15: return kTypeDateTime;
    default: return std::nullopt;
    }
}

// Writes the header, the form's fields and then each control, starting each on a multiple of four.
// ReadTemplate takes the same fields in the same order, so the two must change together.
std::vector<uint8_t> BuildTemplate(const DialogTemplate &t)
{
    std::vector<uint8_t> out;
    LeWriter w(out);
    // Both sizes are known only at the end; these eight bytes hold their place.
    w.u32(0); // data size, set last
    w.u32(0); // header size
    writeName(w, NameOrOrdinal::Ordinal(kResourceTypeDialog));
    writeName(w, t.resourceName);
    align(out);
    w.u32(t.dataVersion);
    w.u16(t.memoryFlags);
    w.u16(t.language);
    w.u32(t.version);
    w.u32(t.characteristics);
    // The header ends here. With an ordinal as resource name it takes 8 + 4 + 4 bytes for sizes
    // and names and 16 for the fixed fields, 32 in all.
    size_t headerSize = out.size();
    w.u32(t.style);
    w.u32(t.exStyle);
    // The count has 16 bits, which limits a form to 65535 controls.
    w.u16(uint16_t(t.controls.size()));
    w.u16(uint16_t(t.x));
    w.u16(uint16_t(t.y));
    w.u16(uint16_t(t.width));
    w.u16(uint16_t(t.height));
    writeName(w, t.menu);
    writeName(w, t.windowClass);
    WriteZeroText(w, t.caption);
    WriteZeroText(w, t.name);
    WriteZeroText(w, t.secondName);
    writeExtra(w, kTypeForm, t.extra, t.formAdditions);
    // The font fields exist only when the style has this bit, and the reader tests the same bit.
    // With the bit clear, the size and face are not kept.
    if (t.style & kDsSetFont) {
        w.u16(t.fontSize);
        WriteZeroText(w, t.faceName);
    }
    writeEvents(w, t.events);
    align(out);
    for (const auto &c : t.controls) {
        w.u32(c.style);
        w.u32(c.exStyle);
        w.u16(uint16_t(c.x));
        w.u16(uint16_t(c.y));
        w.u16(uint16_t(c.width));
        w.u16(uint16_t(c.height));
        w.u16(c.id);
        // The class is written as an ordinal, never by name. The low bits of the style must fit
        // the type, or the control comes back as another type or is dropped.
        writeName(w, NameOrOrdinal::Ordinal(ClassOrdinalOf(c.type)));
        writeName(w, c.text);
        WriteZeroText(w, c.name);
        WriteZeroText(w, c.secondName);
        // A control has its events before its extra data; the form has them after its extra data
        // and font.
        writeEvents(w, c.events);
        writeExtra(w, c.type, c.extra, c.additions);
        w.u16(0); // no creation data
        align(out);
    }
    // Written through out.data() only now, since the vector may have moved while it grew. The data
    // size leaves out the header: 200 bytes with a header of 32 give 168.
    platform::storeLe32(out.data(), uint32_t(out.size() - headerSize));
    platform::storeLe32(out.data() + 4, uint32_t(headerSize));
    return out;
}

std::optional<DialogTemplate> ReadTemplate(std::span<const uint8_t> block, std::string &error)
{
    // A reader of its own for the two sizes, because the block is cut to them before BlockReader
    // gets it.
    LeReader in(block);
    DialogTemplate t;
    uint32_t dataSize = in.u32();
    uint32_t headerSize = in.u32();
    // The header size is tested first so that the subtraction cannot go below zero, and no sum of
    // the two sizes can overflow.
    if (!in.ok() || headerSize > block.size() || dataSize > block.size() - headerSize) {
        error = "template of " + std::to_string(block.size()) + " bytes: header size " +
                std::to_string(headerSize) + " and data size " + std::to_string(dataSize) +
                " do not fit";
        return std::nullopt;
    }
    // Bytes after the template are allowed and cut off, so no field can run into them.
    block = block.first(headerSize + dataSize);
    BlockReader reader(block);
    // Starts over from the beginning and passes the two sizes, so offsets in messages count from
    // the start of the template.
    reader.in().skip(8);
    NameOrOrdinal type = reader.name("the resource type");
    t.resourceName = reader.name("the resource name");
    reader.align();
    t.dataVersion = reader.in().u32();
    t.memoryFlags = reader.in().u16();
    t.language = reader.in().u16();
    t.version = reader.in().u32();
    t.characteristics = reader.in().u32();
    // The names vary in length, so the fields show where the header really ends; a different size
    // means that the form's data would be read from the wrong place.
    if (reader.ok() && reader.pos() != headerSize)
        reader.fail("the header ends at " + std::to_string(reader.pos()) + ", its size says " +
                    std::to_string(headerSize) + ";");
    if (reader.ok() && !(type == NameOrOrdinal::Ordinal(kResourceTypeDialog)))
        reader.fail("the resource is not a dialog");
    // A reference to the reader inside BlockReader, not a copy: both move through the block
    // together.
    LeReader &d = reader.in();
    t.style = d.u32();
    t.exStyle = d.u32();
    uint16_t count = d.u16();
    t.x = d.i16();
    t.y = d.i16();
    t.width = d.i16();
    t.height = d.i16();
    t.menu = reader.name("the menu name");
    t.windowClass = reader.name("the class name");
    t.caption = reader.text("the caption");
    t.name = reader.text("the form's name");
    t.secondName = reader.text("the form's second name");
    reader.extra(kTypeForm, t.extra, t.formAdditions);
    if (t.style & kDsSetFont) {
        t.fontSize = d.u16();
        t.faceName = reader.text("the font face name");
    }
    t.events = reader.events();
    reader.align();
    // Stops at the first fault, so a large count in damaged data does not keep the loop going.
    for (uint16_t i = 0; i < count && reader.ok(); ++i) {
        TemplateControl c;
        c.style = d.u32();
        c.exStyle = d.u32();
        c.x = d.i16();
        c.y = d.i16();
        c.width = d.i16();
        c.height = d.i16();
        c.id = d.u16();
        NameOrOrdinal cls = reader.name("a control's class");
        c.text = reader.name("a control's text");
        c.name = reader.text("a control's name");
        c.secondName = reader.text("a control's second name");
        c.events = reader.events();
        // The type is needed before the extra data, whose layout depends on it. A control of no
        // known type is read as a label only to get past it.
        std::optional<uint32_t> controlType = TypeFromClass(cls, c.style);
        c.type = controlType.value_or(kTypeLabel);
        reader.extra(c.type, c.extra, c.additions);
        // BuildTemplate writes zero here. Any other value fails the whole template, as
        // TemplateControl has no place for such data.
        uint16_t creation = d.u16();
        if (reader.ok() && creation != 0)
            reader.fail("creation data of " + std::to_string(creation) + " bytes");
        reader.align();
        // A control without a type is left out without an error, so the list may be shorter than
        // the count.
        if (reader.ok() && controlType)
            t.controls.push_back(std::move(c));
    }
    // Faults are gathered up to here, and one of them discards everything read; no partial form is
    // returned.
    if (!reader.ok()) {
        error = reader.error();
        return std::nullopt;
    }
    return t;
}

// Clipboard data has the same layout as a template and passes the same checks, its sizes and
// dialog type included.
std::optional<DialogTemplate> ReadClipboardTemplate(std::span<const uint8_t> data, std::string &error)
{
    return ReadTemplate(data, error);
}

} // namespace designer
