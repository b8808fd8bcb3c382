// The writer of dialog, events and menu blocks. A dialog nobody changed is copied from the
// lines read for it; a changed one is written from its items, with everything the reader
// reads, so that a save and a load give back the same model.
#include <cinttypes>
#include <cstdio>

#include "designer/CQhRes.h"
#include "designer/CQhResFile.h"
#include "designer/ScriptTables.h"
#include "designer/ScriptText.h"

namespace designer {

namespace {

std::string num(int v) { return std::to_string(v); }

std::string rect(const CQhDlg &d)
{
    return num(d.x) + ", " + num(d.y) + ", " + num(d.width) + ", " + num(d.height);
}

template <size_t N> std::string joinFlags(const NamedValue (&table)[N], uint32_t flags)
{
    std::string out;
    for (const auto &f : table)
        if (hasAll(flags, f.code)) {
            if (!out.empty())
                out += '|';
            out += f.name;
        }
    return out;
}

std::string tooltipPart(const CQhDlg &d)
{
    return d.tooltip.empty() ? std::string() : ", " + scriptQuoted(d.tooltip);
}

// A number the menu tokenizer reads back: it knows no sign, so a negative value is written
// as the unsigned number of the same 32 bits.
std::string menuNumber(int32_t v) { return std::to_string(uint32_t(v)); }

} // namespace

void CQhRes::WriteControl(std::string &out, const CQhDlg &d) const
{
    switch (d.kind) {
    case kKindPushButton:
    case kKindCheckBox:
    case kKindOption: {
        const char *keyword = d.kind == kKindCheckBox ? "CHECKBOX"
                            : d.kind == kKindOption ? "RADIOBUTTON"
                            : (d.flags & kDefaultButton) ? "DEFPUSHBUTTON" : "PUSHBUTTON";
        out += "\n\t" + std::string(keyword) + " " + scriptQuoted(d.caption) + " ," + d.name + ", " +
               rect(d) + "," + scriptQuoted(d.status) + tooltipPart(d);
        if (d.kind == kKindPushButton) {
            std::string options = joinFlags(kCaptionAlign, d.flags);
            std::string icons = joinFlags(kIconAlign, d.flags);
            if (!icons.empty())
                options += (options.empty() ? "" : "|") + icons;
            if (std::string_view icon = iconName(d.iconIndex); !icon.empty())
                options += (options.empty() ? "" : "|") + std::string(icon);
            if (!options.empty())
                out += ", " + options;
        }
        break;
    }
    case kKindGroupBox: {
        CQhDlg box = d;
        if (!cellMode) { // the reader moved the box one unit in
            box.x = int16_t(box.x - 1);
            box.y = int16_t(box.y - 1);
            box.width = int16_t(box.width + 1);
            box.height = int16_t(box.height + 1);
        }
        out += "\n\tGROUPBOX " + scriptQuoted(d.caption) + ", " + d.name + ", " + rect(box);
        break;
    }
    case kKindLabel: {
        const char *keyword = d.flags == kAlignRight ? "RTEXT" : d.flags == kAlignCentre ? "CTEXT" : "LTEXT";
        out += "\n\t" + std::string(keyword) + " " + scriptQuoted(d.caption) + ", " + d.name + ", " + rect(d);
        break;
    }
    case kKindTextBox: {
        out += "\n\tEDITTEXT " + d.name + ", " + rect(d) + ", " + num(d.value) + "," +
               scriptQuoted(d.status) + ", " + scriptQuoted(d.caption);
        std::string styles = joinFlags(kTextBoxFlags, d.flags);
        if (!d.contextMenuName.empty())
            styles += (styles.empty() ? "" : "|") + std::string("CONTEXTMENU ") + scriptQuoted(d.contextMenuName);
        if (!styles.empty())
            out += ", " + styles;
        break;
    }
    case kKindImage:
        out += "\n\tIMAGE " + d.name + ", " + rect(d) + "," + scriptQuoted(d.picture);
        break;
    case kKindIcon:
        out += "\n\tICON " + d.name + ", " + d.caption + ", " + rect(d);
        break;
    case kKindListBox:
    case kKindComboBox:
        out += "\n\t" + std::string(d.kind == kKindListBox ? "LISTBOX" : "COMBOBOX") + "  " + d.name +
               ", " + rect(d) + ", " + scriptQuoted(d.status) + tooltipPart(d);
        break;
    case kKindSpin:
        out += "\n\tSPINBOX " + d.name + ", " + rect(d) + "," + scriptQuoted(d.status) + tooltipPart(d);
        break;
    case kKindProgress:
    case kKindDateTime: {
        bool date = d.kind == kKindDateTime;
        std::string styles;
        if (date) {
            for (const auto &f : kDateFlags)
                if (f.code == 0x202 ? (d.flags & f.code) != 0 : hasAll(d.flags, f.code))
                    styles.append(styles.empty() ? "" : "|").append(f.name);
        }
        out += "\n\tCONTROL " + scriptQuoted(d.caption) + ", " + d.name + ", " +
               scriptQuoted(date ? "SysDateTimePick32" : "msctls_progress32") + ", " + styles + " ," +
               num(d.x) + ", " + num(d.y) + ", " + num(d.width) + ", " + num(d.height) + ", " +
               scriptQuoted(d.status) + tooltipPart(d);
        break;
    }
    default:
        break;
    }
}

void CQhRes::WriteDialog(std::string &out) const
{
    const auto &lines = m_file.lines();
    if (!m_writeFromItems) {
        for (int i = firstLine; i <= lastLine && i >= 0 && size_t(i) < lines.size(); ++i)
            out += "\n" + lines[size_t(i)];
        return;
    }
    const CQhDlg *form = Form();
    if (!form)
        return;
    out += "\n" + form->name + " DIALOG " + rect(*form);
    out += "\nSTYLE ds_modalframe | ws_popup";
    if (cellMode)
        out += " | qh_usecell";
    if (form->flags & kWsMaximize)
        out += " | WS_MAXIMIZE";
    if (form->flags & kWsMinimize)
        out += " | WS_MINIMIZE";
    if (form->flags & kDsCenter)
        out += " | DS_CENTER";
    out += "\nCAPTION " + scriptQuoted(form->caption);
    if (bannerPresent) {
        char colours[40];
        std::snprintf(colours, sizeof colours, "%08" PRIx32 ", %08" PRIx32 " ", banner.colour1,
                      banner.colour2);
        out += "\nBANNER " + scriptQuoted(banner.caption) + "," + scriptQuoted(banner.status) + ", " +
               banner.name + ", " + colours + ", " + banner.bannerIcon + ", " +
               scriptQuoted(banner.bannerPicture);
        // Without flags the line would end in a comma, which joins the next line to it.
        if (std::string flags = joinFlags(kBannerFlags, banner.flags); !flags.empty())
            out += " , " + flags;
    }
    if (faceName)
        out += "\nFONT " + num(fontSize) + " " + scriptQuoted(*faceName);
    if (!form->menuName.empty())
        out += "\nHMENU " + scriptQuoted(form->menuName);
    if (!form->contextMenuName.empty())
        out += "\nCONTEXTMENU " + scriptQuoted(form->contextMenuName);
    out += "\nBEGIN";
    // Group boxes first, as the reader takes them, so that a saved form reads back in the
    // order it was written.
    for (const bool boxes : {true, false})
        for (size_t i = 1; i < m_items.size(); ++i)
            if ((m_items[i]->kind == kKindGroupBox) == boxes)
                WriteControl(out, *m_items[i]);
    out += "\nEND";
}

void CQhRes::WriteEvents(std::string &out) const
{
    const auto &lines = m_file.lines();
    if (!m_writeFromItems) {
        if (firstEventsLine < 0)
            return;
        for (int i = firstEventsLine; i <= lastEventsLine && size_t(i) < lines.size(); ++i)
            out += "\n" + lines[size_t(i)];
        return;
    }
    const CQhDlg *form = Form();
    if (!form)
        return;
    out += "\n" + form->name + " EVENTS\nBEGIN";
    for (const auto &item : m_items) {
        std::string line;
        for (const auto &slot : item->events) {
            std::string_view event = eventName(slot.code);
            if (!event.empty() && !slot.handler.empty())
                line.append(" ").append(event).append(", ").append(slot.handler).append(";");
        }
        if (!line.empty())
            out += "\n\t" + item->name + "," + line;
    }
    out += "\nEND";
}

namespace {

std::string menuItemTail(const ListItem &item, bool popup)
{
    std::string out;
    bool images = item.image1 != -1 || item.image2 != -1;
    bool id = !popup || item.id != 0 || !item.idName.empty() || images;
    if (id)
        out += ", " + (item.idName.empty() ? menuNumber(item.id) : item.idName);
    if (images)
        out += ", " + menuNumber(item.image1) + ", " + menuNumber(item.image2);
    if (!item.status.empty())
        out.append(",").append(scriptQuoted(item.status));
    uint32_t f = item.flags;
    if (f & kMenuSeparatorBit) {
        // SEPARATOR brings DISABLE with it; ENABLE takes it back where the item lacks it.
        out += ", SEPARATOR";
        if (!(f & kMenuDisabled))
            out += ", ENABLE";
    }
    if (f & kMenuChecked)
        out += ", CHECKED";
    if (f & kMenuRadio)
        out += ", RADIO";
    if (f & kMenuHidden)
        out += ", HIDDEN";
    if ((f & kMenuDisabled) && !(f & kMenuSeparatorBit))
        out += ", DISABLE";
    std::string keys;
    if (f & kKeyCtrl)
        keys += ", CTRL";
    if (f & kKeyAlt)
        keys += keys.empty() ? ", ALT" : "+ALT";
    if (f & kKeyShift)
        keys += keys.empty() ? ", SHIFT" : "+SHIFT";
    uint32_t key = f & kKeyCodeMask;
    std::string_view keyName = acceleratorName(key);
    // A combination needs its key, and a character key needs a modifier: anything else would
    // make the whole menu unreadable.
    if (!keyName.empty() && (!keys.empty() || key >= 0x100))
        out += keys + (keys.empty() ? ", " : "+") + std::string(keyName);
    return out;
}

void writeMenuItems(std::string &out, const std::vector<ListItem> &items, size_t &i, int level)
{
    while (i < items.size() && items[i].level >= level) {
        const ListItem &item = items[i++];
        std::string indent(size_t(std::max(item.level, 0)) + 1, '\t');
        if (i < items.size() && items[i].level > item.level) {
            out += "\n" + indent + "POPUP " + scriptQuoted(item.text) + menuItemTail(item, true);
            out += "\n" + indent + "BEGIN";
            writeMenuItems(out, items, i, items[i].level);
            out += "\n" + indent + "END";
        } else if (item.flags == kMenuSeparator) {
            out += "\n" + indent + "MENUITEM SEPARATOR";
        } else {
            out += "\n" + indent + "MENUITEM " + scriptQuoted(item.text) + menuItemTail(item, false);
        }
    }
}

} // namespace

void CQhRes::WriteMenu(std::string &out) const
{
    if (!menu)
        return;
    out += "\n\nMENU " + scriptQuoted(menu->name) + "\nBEGIN";
    size_t i = 0;
    while (i < menu->items.size()) {
        size_t before = i;
        writeMenuItems(out, menu->items, i, menu->items[i].level);
        if (i == before)
            ++i; // an item above the menu's own level cannot be written
    }
    out += "\nEND";
}

} // namespace designer
