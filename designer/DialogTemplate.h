// Dialog templates in memory: a form, or a group of its controls, as one block in the layout
// of an entry of a compiled 32-bit resource file, extended by item names, event handlers and
// per-control extra data. All names are ANSI strings. Stored forms, the clipboard's "DIALOG"
// data, paste and duplicate travel in this layout.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "designer/CQhDlg.h"
#include "designer/ExtraData.h"

namespace designer {

// A name, or the ordinal 0xFFFF + number.
struct NameOrOrdinal {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::string text;

    static NameOrOrdinal Ordinal(uint16_t n) { return {true, n, {}}; }
    static NameOrOrdinal Text(std::string s) { return {false, 0, std::move(s)}; }
    bool operator==(const NameOrOrdinal &) const = default;
};

struct TemplateEvent {
    uint32_t code = 0;
    std::string handler;
    bool operator==(const TemplateEvent &) const = default;
};

// What the designer keeps of an item beyond the layout: the script item it was read from
// with the rectangle it opened at (so that a save writes the script's own numbers and words),
// its flag word and context menu, and a push button's icon; for the form, its font height
// with its sign, its cell mode and its banner. It travels after the item's extra data, within
// the size the layout gives that data, where a reader of the layout alone does not look; an
// item with nothing of it carries none.
struct ItemAdditions {
    std::optional<CQhDlg> origin; // without events and parent: the template has the events
    int16_t openedLeft = 0, openedTop = 0, openedRight = 0, openedBottom = 0;
    uint32_t kindFlags = 0, buttonFlags = 0;
    int32_t iconIndex = -1;
    std::string contextMenu;
    int32_t fontHeight = 0;
    bool cellMode = false;
    std::optional<CQhDlg> banner;
    bool operator==(const ItemAdditions &) const = default;
};

struct TemplateControl {
    uint32_t type = kTypeLabel; // the designer's control type; gives the class and the extra data
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t id = 0;
    NameOrOrdinal text;
    std::string name, secondName;
    std::vector<TemplateEvent> events;
    ExtraData extra;
    ItemAdditions additions;
    bool operator==(const TemplateControl &) const = default;
};

inline constexpr uint32_t kDsSetFont = 0x40;
inline constexpr uint16_t kResourceTypeDialog = 5;

struct DialogTemplate {
    // Resource header.
    NameOrOrdinal resourceName = NameOrOrdinal::Ordinal(1);
    uint32_t dataVersion = 1;
    uint16_t memoryFlags = 0x1030;
    uint16_t language = 0x0409;
    uint32_t version = 0, characteristics = 0;
    // Dialog data.
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0; // width -1: selected controls only
    NameOrOrdinal menu = NameOrOrdinal::Text(""), windowClass = NameOrOrdinal::Text("");
    std::string caption, name, secondName;
    ExtraData extra;
    ItemAdditions formAdditions;
    uint16_t fontSize = 0; // with DS_SETFONT only
    std::string faceName;
    std::vector<TemplateEvent> events;
    std::vector<TemplateControl> controls;
    bool operator==(const DialogTemplate &) const = default;

    bool holdsSelectionOnly() const { return width == -1; }
};

// The class ordinal of a control type, and the type of a class and style (none for
// combinations the designer does not know).
uint16_t ClassOrdinalOf(uint32_t type);
std::optional<uint32_t> TypeFromClass(const NameOrOrdinal &cls, uint32_t style);

std::vector<uint8_t> BuildTemplate(const DialogTemplate &t);

// Reads a template block, checking every size, count, offset and terminator against the
// block. Controls whose class and style give no type are left out.
std::optional<DialogTemplate> ReadTemplate(std::span<const uint8_t> block, std::string &error);

// The clipboard's "DIALOG" data: a template that any process may have put there.
inline constexpr std::string_view kClipboardFormat = "DIALOG";
std::optional<DialogTemplate> ReadClipboardTemplate(std::span<const uint8_t> data, std::string &error);

} // namespace designer
