// Reading an item's properties from its records and applying a changed value back.
#include "designer/ItemProperties.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <type_traits>

#include "designer/LayoutCommands.h"
#include "designer/ScriptTables.h"
#include "platform/MulDiv.h"

namespace designer {

using platform::MulDiv;

namespace {

// Window and control styles the properties stand for.
constexpr uint32_t kSsCenter = 0x1, kSsRight = 0x2, kBsLeft = 0x100, kBsRight = 0x200;
// As in Windows, what a low style bit means depends on the control: 0x1 centres a label, while
// 0x100 and 0x200 place a button's text. The same bit in another kind means something else, so a
// property is offered only for the kinds it fits.
constexpr uint32_t kWsDisabled = 0x08000000, kWsMinimizeBox = 0x20000, kWsMaximizeBox = 0x10000;
constexpr uint32_t kEsMultiline = 0x4, kEsUpperCase = 0x8, kEsLowerCase = 0x10, kEsPassword = 0x20,
                   kEsAutoVScroll = 0x40, kEsAutoHScroll = 0x80, kEsReadOnly = 0x800, kEsWantReturn = 0x1000;
// Date-time flags (each stands in two bits, either of which counts).
constexpr uint32_t kDtsUpDown = 0x101, kDtsDate = 0x202, kDtsTime = 0x404, kDtsCheckBox = 0x808,
                   kDtsDropCalendar = 0x1010, kDtsTime24 = 0x2020, kDtsChecked = 0x4040, kDtsAutoResize = 0x10000;
// A push button's icon place, and the bits of the banner's flags by meaning.
constexpr uint32_t kIconRightBit = 0x40000, kIconLeftBit = 0x80000, kIconPlaceBits = 0x800000;
// Each mask covers one choice within the banner's flags. Applying a choice clears its whole mask
// before setting the new bits, so no old value is left beside the new one and the other two
// choices stay as they were.
constexpr uint32_t kBannerPlaceMask = 0xF, kBannerStyleMask = 0xF0, kBannerTextMask = 0x1F00;

struct NamedBits {
    std::string_view name;
    uint32_t bits;
};
constexpr NamedBits kBannerPlaces[] = {{"Left", 0x1}, {"Top", 0x2}, {"Right", 0x4}, {"Bottom", 0x8}};
constexpr NamedBits kBannerTextPlaces[] = {{"Left", 0x100}, {"Top", 0x800}, {"Right", 0x200}, {"Bottom", 0x1000}};
// The order counts twice: it is the order of the options, and nameOfBits answers with the first
// entry that shares a bit with the flags. Flags 0x30 hold both Flat and Gradient and read as
// Gradient.
constexpr NamedBits kBannerStyles[] = {{"Gradient", 0x20}, {"Flat", 0x10}, {"Texture", 0x40}};
// These entries share bits, so nameOfBits would call Date+Time just Date. Therefore dateFormatOf
// does the reading, and this table gives the options and the bits to write; the names in both
// places must stay equal. Date+Time24h is 0x202 | 0x404 | 0x2020 = 0x2626.
constexpr NamedBits kDateFormats[] = {{"Date", kDtsDate},
                                      {"Time", kDtsTime},
                                      {"Time24h", kDtsTime | kDtsTime24},
                                      {"Date+Time", kDtsDate | kDtsTime},
                                      {"Date+Time24h", kDtsDate | kDtsTime | kDtsTime24}};
constexpr std::string_view kAlignments[] = {"Left", "Center", "Right"};
constexpr std::string_view kNoIcon = "None", kDefaultBannerIcon = "ICN_DEFAULT";

bool isKind(const ControlRec &item, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), item.type) != codes.end();
}

std::string yesNo(bool on) { return std::string(on ? kYes : kNo); }

std::string nameOfBits(uint32_t flags, std::span<const NamedBits> table, std::string_view none)
{
    for (const auto &e : table)
        if (flags & e.bits)
            return std::string(e.name);
    return std::string(none);
}

// ApplyItemProperty dereferences the result at once. It can do so because isChoice has already
// limited the name to those in the table.
std::optional<uint32_t> bitsOfName(std::span<const NamedBits> table, std::string_view name)
{
    for (const auto &e : table)
        if (e.name == name)
            return e.bits;
    return std::nullopt;
}

template <class Names> std::vector<std::string> namesOf(const Names &names)
{
    std::vector<std::string> out;
    for (const auto &n : names) {
        // decltype(n) is a const reference, so decay_t is needed for the types to match. The
        // branch must be settled at compile time because a string_view has no member called name.
        if constexpr (std::is_same_v<std::decay_t<decltype(n)>, NamedBits>)
            out.emplace_back(n.name);
        else
            out.emplace_back(n);
    }
    return out;
}

std::vector<std::string> iconNames(std::string_view first)
{
    std::vector<std::string> out{std::string(first)};
    for (std::string_view n : kIconNames)
        out.emplace_back(n);
    return out;
}

std::string dateFormatOf(uint32_t flags)
{
    // The 24-hour bits count only together with the time bits. Flags with neither date nor time
    // give an empty text, which is none of the options.
    const bool date = flags & kDtsDate, time = flags & kDtsTime, h24 = flags & kDtsTime24;
    if (date && time)
        return h24 ? "Date+Time24h" : "Date+Time";
    if (date)
        return "Date";
    if (time)
        return h24 ? "Time24h" : "Time";
    return {};
}

std::string alignmentOf(const ControlRec &item)
{
    // For a label, left is the absence of both bits. A button has one bit for each side and both
    // for the centre, 0x300; with neither, the text is empty, because the style names no
    // alignment.
    if (item.type == kCodeLabel)
        return item.style & kSsRight ? "Right" : item.style & kSsCenter ? "Center" : "Left";
    switch (item.style & (kBsLeft | kBsRight)) {
    case kBsLeft: return "Left";
    case kBsRight: return "Right";
    case kBsLeft | kBsRight: return "Center";
    default: return {};
    }
}

std::vector<const ControlRec *> imageListsOf(const DesignForm &f)
{
    std::vector<const ControlRec *> lists;
    for (const auto &c : f.controls)
        if (c.type == kCodeImageList)
            lists.push_back(&c);
    return lists;
}

// What the pane reads: the item, its form's state and the resource's banner.
struct Source {
    // These are references, so a Source must not outlive the call it is made for. DescribeItem
    // fills one from the real item and one from a made-up new item, which is why the banner is
    // passed apart from the resource.
    const FormEditState &state;
    const ControlRec &item;
    const CQhDlg &banner;
    bool bannerPresent;
    bool cellMode;
};

ItemProperty makeProperty(int number, PropertyKind kind, std::string value)
{
    ItemProperty p;
    p.number = number;
    p.kind = kind;
    p.value = std::move(value);
    return p;
}

PropertyGroup makeGroup(int number, bool enabled = true)
{
    PropertyGroup g;
    g.number = number;
    g.enabled = enabled;
    return g;
}

ItemProperty yesNoProperty(int number, bool on, bool readOnly = false)
{
    ItemProperty p = makeProperty(number, PropertyKind::YesNo, yesNo(on));
    p.options = {std::string(kYes), std::string(kNo)};
    p.readOnly = readOnly;
    return p;
}

ItemProperty listProperty(int number, std::string value, std::vector<std::string> options)
{
    ItemProperty p = makeProperty(number, PropertyKind::List, std::move(value));
    p.options = std::move(options);
    return p;
}

ItemProperty textProperty(int number, std::string value, PropertyKind kind = PropertyKind::Text)
{
    return makeProperty(number, kind, std::move(value));
}

ItemProperty fileProperty(int number, std::string value, std::string filter, std::string suffix)
{
    ItemProperty p = makeProperty(number, PropertyKind::File, std::move(value));
    p.filter = std::move(filter);
    p.defaultSuffix = std::move(suffix);
    return p;
}

// Builds the groups in a fixed order, with the item's type alone deciding which properties appear.
// DescribeItem relies on that to pair an item with a new one of its kind, and ApplyItemProperty to
// learn what may be changed, so a property left out here cannot be applied either.
std::vector<PropertyGroup> describe(const Source &s)
{
    const ControlRec &r = s.item;
    const bool form = r.type == kCodeForm;
    const bool textBox = r.type == kCodeText, push = r.type == kCodePush, date = r.type == kCodeDate;
    std::vector<PropertyGroup> groups;

    // emplace_back may move the groups in memory, so each of these references is good only until
    // the next group is added. Finish one group before starting another.
    PropertyGroup &look = groups.emplace_back(makeGroup(kPropGroupAppearance));
    // The property is built before shown is tested, whatever the item's type, so the expressions
    // passed in must cope with the fields of kinds they are not meant for.
    auto add = [](PropertyGroup &g, bool shown, ItemProperty p) {
        if (shown)
            g.properties.push_back(std::move(p));
    };
    add(look, isKind(r, {kCodePush, kCodeLabel}), listProperty(kPropAlignment, alignmentOf(r), namesOf(kAlignments)));
    add(look, isKind(r, {kCodeForm, kCodePush, kCodeCheck, kCodeOption, kCodeFrame, kCodeLabel}),
        textProperty(kPropText, r.text));
    add(look, form, yesNoProperty(kPropMaximizeBox, r.style & kWsMaximizeBox));
    add(look, form, yesNoProperty(kPropMinimizeBox, r.style & kWsMinimizeBox));
    add(look, textBox, yesNoProperty(kPropAutoHScroll, r.style & kEsAutoHScroll));
    add(look, textBox, yesNoProperty(kPropAutoVScroll, r.style & kEsAutoVScroll));
    add(look, textBox, yesNoProperty(kPropLowerCase, r.style & kEsLowerCase));
    add(look, date, yesNoProperty(kPropAutoResize, r.kindFlags & kDtsAutoResize));
    add(look, date, yesNoProperty(kPropCheckBox, r.kindFlags & kDtsCheckBox));
    add(look, date, listProperty(kPropDateFormat, dateFormatOf(r.kindFlags), namesOf(kDateFormats)));
    add(look, true, textProperty(kPropStatusText, r.extra.status));
    add(look, date, yesNoProperty(kPropDropCalendar, r.kindFlags & kDtsDropCalendar));
    add(look, date, yesNoProperty(kPropUpDown, r.kindFlags & kDtsUpDown));
    add(look, textBox, yesNoProperty(kPropUpperCase, r.style & kEsUpperCase));

    PropertyGroup &act = groups.emplace_back(makeGroup(kPropGroupBehaviour));
    add(act, date, yesNoProperty(kPropChecked, r.kindFlags & kDtsChecked));
    if (isKind(r, {kCodeList, kCodeCombo})) {
        // The script keeps no list entries; the host fills the list at run time.
        ItemProperty items = textProperty(kPropItems, {});
        items.readOnly = true;
        act.properties.push_back(std::move(items));
    }
    add(act, push, yesNoProperty(kPropDefaultButton, r.style & kBsDefPushButton));
    add(act, push, listProperty(kPropImagePosition, r.kindFlags & kIconRightBit ? "Right" : "Left", {"Left", "Right"}));
    add(act, push,
        listProperty(kPropButtonIcon, r.extra.iconIndex < 0 ? std::string(kNoIcon) : std::string(iconName(r.extra.iconIndex)),
                     iconNames(kNoIcon)));
    // Being read-only, this is refused by ApplyItemProperty and has no case there. The same goes
    // for Visible, which is always Yes, for the list entries and for the font.
    add(act, true, yesNoProperty(kPropDisabled, r.style & kWsDisabled, true));
    add(act, textBox, yesNoProperty(kPropMultiline, r.style & kEsMultiline));
    add(act, textBox, yesNoProperty(kPropPassword, r.style & kEsPassword));
    add(act, textBox, yesNoProperty(kPropReadOnly, r.style & kEsReadOnly));
    add(act, true, yesNoProperty(kPropVisible, true, true));
    add(act, textBox, yesNoProperty(kPropWantReturn, r.style & kEsWantReturn));

    if (form) {
        PropertyGroup &font = groups.emplace_back(makeGroup(kPropFont));
        const std::string face = s.state.hasFont() ? s.state.faceName : std::string(kNewFormFace);
        const int32_t height = s.state.hasFont() ? s.state.fontHeight : kNewFormFontHeight;
        // The height can be negative, as Windows uses for a character height. The sign is dropped
        // for display, so -13 reads as 13.
        ItemProperty p = textProperty(kPropFont, face + ", " + std::to_string(height < 0 ? -height : height),
                                      PropertyKind::Font);
        p.readOnly = true;
        font.properties.push_back(std::move(p));

        const CQhDlg &b = s.banner;
        PropertyGroup &banner = groups.emplace_back(makeGroup(kPropBannerShown));
        banner.properties = {
            yesNoProperty(kPropBannerShown, s.bannerPresent),
            textProperty(kPropBannerTitle, b.caption),
            textProperty(kPropBannerSubtitle, b.status),
            listProperty(kPropBannerPosition, nameOfBits(b.flags & kBannerPlaceMask, kBannerPlaces, "Top"),
                         namesOf(kBannerPlaces)),
            listProperty(kPropBannerTextPosition, nameOfBits(b.flags & kBannerTextMask, kBannerTextPlaces, "Right"),
                         namesOf(kBannerTextPlaces)),
            textProperty(kPropBannerColour1, ColourText(b.colour1), PropertyKind::Colour),
            textProperty(kPropBannerColour2, ColourText(b.colour2), PropertyKind::Colour),
            listProperty(kPropBannerIcon,
                         iconIndex(b.bannerIcon) >= 0 ? std::string(iconName(iconIndex(b.bannerIcon)))
                                                      : std::string(kDefaultBannerIcon),
                         iconNames(kDefaultBannerIcon)),
            fileProperty(kPropBannerIconFile, b.bannerPicture, "Icon Files (*.ico);;All Files (*)", "ico"),
            listProperty(kPropBannerStyle, nameOfBits(b.flags & kBannerStyleMask, kBannerStyles, "Gradient"),
                         namesOf(kBannerStyles)),
        };
    }

    PropertyGroup &data = groups.emplace_back(makeGroup(kPropGroupData));
    if (isKind(r, {kCodeForm, kCodeList, kCodeCombo})) {
        std::vector<std::string> names;
        std::string used;
        for (const ControlRec *list : imageListsOf(s.state.form)) {
            names.push_back(list->name);
            // The item refers to its list by id, so renaming a list does not break the link. An id
            // that no list has is shown as an empty text.
            if (list->id == r.extra.value1)
                used = list->name;
        }
        data.properties.push_back(listProperty(kPropImageList, used, std::move(names)));
    }
    add(data, isKind(r, {kCodeImage, kCodePicture}),
        fileProperty(kPropBitmapFile, r.extra.pictureFile, "Bitmap Files (*.bmp);;All Files (*)", "bmp"));
    data.properties.push_back(textProperty(kPropName, r.name));

    if (form) {
        // Edges are converted by way of pixels, and the size is the difference of the converted
        // edges. edgeFor compares with the same arithmetic, so a change here must be made there
        // too.
        const Rect units = PixelsToPaneUnits(s.state.ToPixels(r.rect), s.cellMode, s.state.systemUnits);
        auto spin = [](int number, int value) {
            return textProperty(number, std::to_string(value), PropertyKind::Spin);
        };
        PropertyGroup &place = groups.emplace_back(makeGroup(kPropGroupPosition, false));
        place.properties = {yesNoProperty(kPropCentred, r.style & kDsCenter), spin(kPropLeft, units.left),
                            spin(kPropTop, units.top)};
        PropertyGroup &size = groups.emplace_back(makeGroup(kPropGroupSize, false));
        size.properties = {spin(kPropWidth, units.right - units.left), spin(kPropHeight, units.bottom - units.top)};
    }
    return groups;
}

// A record as a new item of the kind has it: the pane marks what differs from it.
ControlRec newItemLike(const ControlRec &item)
{
    // The id and rectangle come from the item itself. Position and size therefore do not count as
    // changed, and the name counts only when it differs from the generated one: an item with id 12
    // is compared with its type's name followed by "_12".
    ControlRec r;
    r.type = item.type;
    r.id = item.id;
    r.style = DefaultStyle(item.type);
    r.text = std::string(DefaultText(item.type));
    r.name = std::string(ControlTypeName(item.type)) + "_" + std::to_string(item.id);
    r.rect = item.rect;
    if (item.type == kCodeDate)
        r.kindFlags = kNewDateTimeFlags;
    return r;
}

void setBits(uint32_t &word, uint32_t bits, bool on)
{
    // Switching off clears each of the given bits, which matters for the two-bit date flags: 0x303
    // without 0x101 leaves 0x202.
    word = on ? word | bits : word & ~bits;
}

bool isChoice(const ItemProperty &p, const std::string &value)
{
    return p.kind != PropertyKind::List || std::find(p.options.begin(), p.options.end(), value) != p.options.end();
}

// An edge of a record in dialog units as the pane shows it.
int paneEdge(const FormEditState &state, int edge, bool vertical, bool cellMode)
{
    // The edge is put on its own axis with zero on the other, since the two axes have different
    // units. The same conversions as in describe then give the number the user sees.
    const Rect px = state.ToPixels(vertical ? Rect{0, edge, 0, edge} : Rect{edge, 0, edge, 0});
    const Rect shown = PixelsToPaneUnits(px, cellMode, state.systemUnits);
    return vertical ? shown.top : shown.left;
}

// The edge in dialog units of the form that the pane shows as `value` units from `from`
// (an edge, or 0 for a position): converted back through pixels, then moved by the unit or
// two that the rounding of the conversions may have lost, so that the pane shows what was typed.
int edgeFor(const FormEditState &state, int value, int from, bool vertical, bool cellMode)
{
    // Dialog units are quarters of the character width across and eighths of the character height
    // down. With units.x = 6, 9 pixels give 9 * 4 / 6 = 6 units; with units.y = 16, 20 pixels give
    // 20 * 8 / 16 = 10.
    const int px = PaneUnitsToPixels(value, vertical, cellMode, state.systemUnits);
    const int guess = from + (vertical ? MulDiv(px, 8, state.units.y) : MulDiv(px, 4, state.units.x));
    // For a size the pane shows the difference of two converted edges, so the fixed edge must be
    // converted as well before the comparison. A position is measured from 0 and needs no
    // correction.
    const int shownFrom = from ? paneEdge(state, from, vertical, cellMode) : 0;
    // The candidates run outwards from the guess, so the nearest edge that fits wins. When none of
    // the seven shows the value exactly, the guess stands.
    for (int delta : {0, 1, -1, 2, -2, 3, -3})
        if (paneEdge(state, guess + delta, vertical, cellMode) - shownFrom == value)
            return guess + delta;
    return guess;
}

bool number(const std::string &text, int &out)
{
    // Nine digits at most keep stoi within a 32-bit int: 999999999 fits, while ten digits may not.
    // Signs and spaces are refused too. A number above kSpinMaximum is still written to out, so
    // the caller must test the answer before using it.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out = std::stoi(text);
    return out <= kSpinMaximum;
}

// The result points into groups, which must outlive it. Null means that the description does not
// have the property.
const ItemProperty *findShown(const std::vector<PropertyGroup> &groups, int number)
{
    for (const auto &g : groups)
        for (const auto &p : g.properties)
            if (p.number == number)
                return &p;
    return nullptr;
}

} // namespace

std::string ColourText(uint32_t c)
{
    // The low byte is red, as in a Windows COLORREF, while the text begins with red: 0x332211
    // becomes "#112233". The top byte is not shown. Seven characters and the closing zero fill the
    // buffer exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                  unsigned((c >> 16) & 0xFF));
    return text;
}

bool ColourFromText(std::string_view text, uint32_t &colour)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    uint32_t rgb = 0;
    for (char ch : text.substr(1)) {
        int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                  : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        rgb = rgb << 4 | uint32_t(digit);
    }
    // Swaps the outer bytes back: "#112233" is read as 0x112233 and stored as 0x332211. The colour
    // is assigned only here, so a refused text leaves it as it was.
    colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return true;
}

// Describes both the item and a new one of its kind, then marks the properties whose shown values
// differ. The resource must be open in the editor, since its state is dereferenced without a test.
// The font comes from the same state both times, so it is never marked.
std::vector<PropertyGroup> DescribeItem(const CQhRes &res, const ControlRec &item)
{
    const FormEditState &state = *res.editor;
    std::vector<PropertyGroup> groups = describe({state, item, res.banner, res.bannerPresent, res.cellMode});
    const ControlRec fresh = newItemLike(item);
    CQhDlg freshBanner;
    freshBanner.flags = kNewBannerFlags;
    const std::vector<PropertyGroup> defaults = describe({state, fresh, freshBanner, false, res.cellMode});
    for (auto &g : groups)
        for (auto &p : g.properties)
            if (const ItemProperty *d = findShown(defaults, p.number))
                p.changed = d->value != p.value;
    return groups;
}

// Numbers not listed answer false, so a property that begins to affect the drawing must be added
// here.
bool PropertyShowsOnSurface(int number)
{
    switch (number) {
    case kPropAlignment: case kPropText: case kPropDefaultButton: case kPropMultiline: case kPropPassword:
    case kPropName: case kPropWidth: case kPropHeight: case kPropLeft: case kPropTop: case kPropMinimizeBox:
    case kPropMaximizeBox:
        return true;
    default:
        return false;
    }
}

// Ok gives an empty text, so a caller can tell from the text alone whether there is a refusal to
// show.
std::string NameRefusal(NameCheck check, std::string_view name)
{
    const std::string quoted = std::string("\"").append(name) + "\"";
    switch (check) {
    case NameCheck::Empty: return "An item needs a name.";
    case NameCheck::Duplicate: return "The name " + quoted + " is used by another item already.";
    case NameCheck::NotIdentifier:
        return quoted + " cannot be a name: the host's programs know an item by it, so it must begin with a "
                        "letter or \"_\" and go on with letters, digits, \"_\" or \".\".";
    case NameCheck::Ok: break;
    }
    return {};
}

// Describes the item afresh and accepts only what that description offers: a property that is
// unknown, not shown for this type, read-only or given a value outside its list is refused before
// anything is written. The cases below can therefore rely on the item's type. A refusal does not
// set the modified marks, while an accepted value sets them even when it equals the old one.
bool ApplyItemProperty(CQhRes &res, ControlRec &item, std::string_view property, const std::string &value)
{
    const PropertyDescriptor *d = FindDescriptor(property);
    if (!d || !res.editor)
        return false;
    FormEditState &state = *res.editor;
    const std::vector<PropertyGroup> shown = describe({state, item, res.banner, res.bannerPresent, res.cellMode});
    const ItemProperty *p = findShown(shown, d->number);
    if (!p || p->readOnly || !isChoice(*p, value))
        return false;
    // For a Yes/No property any text other than kYes counts as No, because isChoice holds only
    // lists to their options.
    const bool yes = value == kYes;
    CQhDlg &banner = res.banner;
    switch (d->number) {
    case kPropAlignment:
        if (item.type == kCodeLabel) {
            item.style &= ~(kSsCenter | kSsRight);
            item.style |= value == "Right" ? kSsRight : value == "Center" ? kSsCenter : 0;
        } else {
            item.style &= ~(kBsLeft | kBsRight);
            item.style |= value == "Right" ? kBsRight : value == "Left" ? kBsLeft : kBsLeft | kBsRight;
        }
        break;
    case kPropText: SetItemText(state, item, value); break;
    case kPropStatusText: item.extra.status = value; break;
    case kPropAutoHScroll: case kPropAutoVScroll: case kPropLowerCase: case kPropUpperCase: case kPropMultiline:
    case kPropPassword: case kPropReadOnly: case kPropWantReturn: {
        const uint32_t style = d->number == kPropAutoHScroll ? kEsAutoHScroll
                             : d->number == kPropAutoVScroll ? kEsAutoVScroll
                             : d->number == kPropLowerCase   ? kEsLowerCase
                             : d->number == kPropUpperCase   ? kEsUpperCase
                             : d->number == kPropMultiline   ? kEsMultiline
                             : d->number == kPropPassword    ? kEsPassword
                             : d->number == kPropReadOnly    ? kEsReadOnly
                                                             : kEsWantReturn;
        setBits(item.style, style, yes);
        // The script keeps the text box's options as flags of its own.
        for (const auto &e : kTextBoxStyles)
            if (e.style == style)
                setBits(item.kindFlags, e.flag, yes);
        break;
    }
    case kPropDefaultButton: setBits(item.style, kBsDefPushButton, yes); break;
    case kPropName:
        if (res.RenameRecord(item, value) != NameCheck::Ok)
            return false;
        break;
    case kPropImagePosition:
        item.kindFlags &= ~(kIconLeftBit | kIconRightBit);
        // kIconPlaceBits is set with either side. The whole word is then copied to buttonFlags, so
        // that the two fields agree after the change.
        item.kindFlags |= kIconPlaceBits | (value == "Right" ? kIconRightBit : kIconLeftBit);
        item.extra.buttonFlags = item.kindFlags;
        break;
    case kPropButtonIcon: item.extra.iconIndex = value == kNoIcon ? -1 : iconIndex(value); break;
    case kPropDateFormat:
        // Both bits of each flag must go, since a single one left over would still be read as set.
        item.kindFlags &= ~(kDtsDate | kDtsTime | kDtsTime24);
        item.kindFlags |= *bitsOfName(kDateFormats, value);
        break;
    case kPropUpDown: case kPropDropCalendar: case kPropAutoResize: case kPropCheckBox: case kPropChecked: {
        const uint32_t bits = d->number == kPropUpDown       ? kDtsUpDown
                            : d->number == kPropDropCalendar ? kDtsDropCalendar
                            : d->number == kPropAutoResize   ? kDtsAutoResize
                            : d->number == kPropCheckBox     ? kDtsCheckBox
                                                             : kDtsChecked;
        setBits(item.kindFlags, bits, yes);
        break;
    }
    case kPropCentred: setBits(item.style, kDsCenter, yes); break;
    case kPropMinimizeBox: setBits(item.style, kWsMinimizeBox, yes); break;
    case kPropMaximizeBox: setBits(item.style, kWsMaximizeBox, yes); break;
    case kPropWidth: case kPropHeight: case kPropLeft: case kPropTop: {
        int v = 0;
        if (!number(value, v))
            return false;
        const bool vertical = d->number == kPropHeight || d->number == kPropTop;
        Rect r = item.rect;
        if (d->number == kPropWidth || d->number == kPropHeight) {
            (vertical ? r.bottom : r.right) = edgeFor(state, v, vertical ? r.top : r.left, vertical, res.cellMode);
            // MoveSelectionTo is given the form and not an item, so the item is first made the
            // only selected one. Setting a size therefore replaces the selection that was there.
            DesignForm &f = state.form;
            f.DeselectAll();
            f.Select(item);
            MoveSelectionTo(f, r, kBottomRight, LayoutSettings::For(res.cellMode));
        } else {
            // Both edges move by the same shift, which keeps the size in dialog units: for an item
            // from 10 to 110, a new left edge of 14 gives 14 to 114.
            const int shift = edgeFor(state, v, 0, vertical, res.cellMode) - (vertical ? r.top : r.left);
            item.rect = vertical ? Rect{r.left, r.top + shift, r.right, r.bottom + shift}
                                 : Rect{r.left + shift, r.top, r.right + shift, r.bottom};
        }
        break;
    }
    case kPropImageList: {
        const auto lists = imageListsOf(state.form);
        auto it = std::find_if(lists.begin(), lists.end(), [&](const ControlRec *l) { return l->name == value; });
        item.extra.value1 = it == lists.end() ? 0 : (*it)->id;
        break;
    }
    case kPropBitmapFile: item.extra.pictureFile = value; break;
    case kPropBannerShown: res.bannerPresent = yes; break;
    case kPropBannerTitle: banner.caption = value; break;
    case kPropBannerSubtitle: banner.status = value; break;
    case kPropBannerIcon: banner.bannerIcon = value; break;
    case kPropBannerIconFile: banner.bannerPicture = value; break;
    case kPropBannerPosition:
        banner.flags = (banner.flags & ~kBannerPlaceMask) | *bitsOfName(kBannerPlaces, value);
        break;
    case kPropBannerTextPosition:
        banner.flags = (banner.flags & ~kBannerTextMask) | *bitsOfName(kBannerTextPlaces, value);
        break;
    case kPropBannerStyle:
        banner.flags = (banner.flags & ~kBannerStyleMask) | *bitsOfName(kBannerStyles, value);
        break;
    case kPropBannerColour1: case kPropBannerColour2:
        if (!ColourFromText(value, d->number == kPropBannerColour1 ? banner.colour1 : banner.colour2))
            return false;
        break;
    default:
        return false;
    }
    state.modified = state.layoutChanged = true;
    return true;
}

} // namespace designer
