// The writer of dialog, events and menu blocks. A dialog nobody changed is copied from the
// lines read for it; a changed one is written from its items, with everything the reader
// reads, so that a save and a load give back the same model.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "designer/CQhRes.h"
#include "designer/CQhResFile.h"
#include "designer/ScriptTables.h"
#include "designer/ScriptText.h"

namespace designer {

namespace {

// Turns a dialog resource's model back into script lines; dialog and event lines carry the number
// of the script line they came from, negative if there was none. WriteDialog and WriteEvents copy
// the lines as read until m_writeFromItems is set, then rebuild their blocks from the items, while
// WriteMenu always rebuilds. HeaderStatements makes the lines between DIALOG and BEGIN for both
// the writer and NoteStatementsAsRead, which has to run on the model as read so that the writer
// knows what the script left out. WriteControl makes one control's line, and the source numbers
// put the lines back in order.
std::string num(int v) { return std::to_string(v); }

std::string rect(const CQhDlg &d)
{
    return num(d.x) + ", " + num(d.y) + ", " + num(d.width) + ", " + num(d.height);
}

// Joins the names of the matching entries in table order, with '|' only between names. Without a
// match the result is empty, and the callers test for that to leave out the field together with
// its comma.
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

// The tooltip brings its own leading comma, so a control without one gets no field at all rather
// than an empty one.
std::string tooltipPart(const CQhDlg &d)
{
    return d.tooltip.empty() ? std::string() : ", " + scriptQuoted(d.tooltip);
}

// Puts lines read from the script in the script's order; a line of its own keeps its place
// after the line before it. keys run at twice the line numbers, from `start`.
void inSourceOrder(ScriptOut &lines, int start)
{
    std::vector<std::pair<int, size_t>> keys;
    int key = start;
    for (size_t i = 0; i < lines.size(); ++i) {
        key = lines[i].source >= 0 ? 2 * lines[i].source : key + 1;
        keys.push_back({key, i});
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    ScriptOut sorted;
    for (const auto &k : keys)
        sorted.push_back(std::move(lines[k.second]));
    lines = std::move(sorted);
}

// A number the menu tokenizer reads back: it knows no sign, so a negative value is written
// as the unsigned number of the same 32 bits.
std::string menuNumber(int32_t v) { return std::to_string(uint32_t(v)); }

} // namespace

// Appends the line of one control with d.line as its source, or nothing for a kind without a case
// below. The fields are positional, so an empty status or caption is still written as a quoted
// empty string.
void CQhRes::WriteControl(ScriptOut &lines, const CQhDlg &d) const
{
    std::string out;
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
            // Caption alignment, icon alignment and icon name share one field. Each part adds '|'
            // only if something stands before it, and the field is dropped with its comma when all
            // three are empty.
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
        // Works on a copy because the model keeps the moved-in rectangle. Outside cell mode an
        // item at 10, 10 sized 50 by 30 is written as 9, 9, 51, 31.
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
        // The flags are compared as a whole, not bit by bit: a label with a further bit beside its
        // alignment is written as LTEXT.
        const char *keyword = d.flags == kAlignRight ? "RTEXT" : d.flags == kAlignCentre ? "CTEXT" : "LTEXT";
        out += "\n\t" + std::string(keyword) + " " + scriptQuoted(d.caption) + ", " + d.name + ", " + rect(d);
        break;
    }
    case kKindTextBox: {
        out += "\n\tEDITTEXT " + d.name + ", " + rect(d) + ", " + num(d.value) + "," +
               scriptQuoted(d.status) + ", " + scriptQuoted(d.caption);
        std::string styles = joinFlags(kTextBoxFlags, d.flags);
        // The context menu is no flag but travels in the same '|' list, after the style names.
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
        // The caption goes out without quotes here, unlike in the other kinds that write one.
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
        // Stays empty for a progress bar. The field is written all the same, as a blank between
        // two commas, so that the rectangle after it keeps its position.
        std::string styles;
        if (date) {
            // The entry 0x202 matches when either of its two bits is set; the other entries go
            // through hasAll.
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
    // Each case starts its text with a line break, which is cut off here because an entry of the
    // list is one line without its break.
    if (!out.empty())
        lines.push_back({out.substr(1), d.line});
}

void CQhRes::WriteDialog(ScriptOut &out) const
{
    if (m_writeFromItems) {
        WriteDialogFromItems(out);
        return;
    }
    const auto &lines = m_file.lines();
    // Both ends are included. A negative firstLine ends the loop at once, so a dialog that has no
    // lines in the script copies nothing.
    for (int i = firstLine; i <= lastLine && i >= 0 && size_t(i) < lines.size(); ++i)
        out.push_back({lines[size_t(i)], i, true});
}

// Builds the statements in their default order from the model alone, each with its entry of
// statementLines as source. Optional ones appear only when the model has a value for them; STYLE
// and CAPTION appear for every form.
ScriptOut CQhRes::HeaderStatements() const
{
    const CQhDlg *form = Form();
    ScriptOut statements;
    if (!form)
        return statements;
    auto statement = [&](HeaderStatement which, std::string text) {
        statements.push_back({std::move(text), statementLines[which]});
    };
    std::string style = "STYLE ds_modalframe | ws_popup";
    if (cellMode)
        style += " | qh_usecell";
    if (form->flags & kWsMaximize)
        style += " | WS_MAXIMIZE";
    if (form->flags & kWsMinimize)
        style += " | WS_MINIMIZE";
    if (form->flags & kDsCenter)
        style += " | DS_CENTER";
    statement(kStyleLine, style);
    statement(kCaptionLine, "CAPTION " + scriptQuoted(form->caption));
    if (bannerPresent) {
        // Two colours of eight hex digits with a comma and two spaces take 19 characters, so the
        // buffer has room to spare.
        char colours[40];
        std::snprintf(colours, sizeof colours, "%08" PRIx32 ", %08" PRIx32 " ", banner.colour1,
                      banner.colour2);
        std::string line = "BANNER " + scriptQuoted(banner.caption) + "," + scriptQuoted(banner.status) + ", " +
                           banner.name + ", " + colours + ", " + banner.bannerIcon + ", " +
                           scriptQuoted(banner.bannerPicture);
        // Without flags the line would end in a comma, which joins the next line to it.
        if (std::string flags = joinFlags(kBannerFlags, banner.flags); !flags.empty())
            line += " , " + flags;
        statement(kBannerLine, line);
    }
    if (faceName)
        statement(kFontLine, "FONT " + num(fontSize) + " " + scriptQuoted(*faceName));
    if (!form->menuName.empty())
        statement(kMenuLine, "HMENU " + scriptQuoted(form->menuName));
    if (!form->contextMenuName.empty())
        statement(kContextMenuLine, "CONTEXTMENU " + scriptQuoted(form->contextMenuName));
    return statements;
}

// Remembers the text of statements the model yields but the script has no line for. This has to
// happen before the first edit: a statement changed earlier would be noted as absent and then left
// out on saving.
void CQhRes::NoteStatementsAsRead()
{
    m_absentAsRead.clear();
    for (const auto &line : HeaderStatements())
        if (line.source < 0)
            m_absentAsRead.push_back(line.text);
}

void CQhRes::WriteDialogFromItems(ScriptOut &out) const
{
    const CQhDlg *form = Form();
    if (!form)
        return;
    out.push_back({form->name + " DIALOG " + rect(*form), firstLine});
    ScriptOut statements;
    // A statement is written if the script had it, if the dialog is new, or if its text has
    // changed since reading. A script without STYLE therefore stays without it until, say, the
    // form is set to maximize and the text gains WS_MAXIMIZE.
    for (auto &line : HeaderStatements())
        if (line.source >= 0 || firstLine < 0 ||
            std::find(m_absentAsRead.begin(), m_absentAsRead.end(), line.text) == m_absentAsRead.end())
            statements.push_back(std::move(line));
    inSourceOrder(statements, 2 * firstLine);
    out.insert(out.end(), statements.begin(), statements.end());
    out.push_back({"BEGIN", beginLine});
    // The controls read from the script, and the lines of its body that are no control, in
    // the script's order; new controls after them, group boxes first as the reader takes them.
    ScriptOut body;
    for (size_t i = 1; i < m_items.size(); ++i)
        if (m_items[i]->line >= 0)
            WriteControl(body, *m_items[i]);
    for (int k : keptLines)
        body.push_back({m_file.lines()[size_t(k)], k, true});
    // Plain source numbers are enough here, since the controls gathered so far all have a line.
    // New controls are added only after this sort; their negative source would move them to the
    // top.
    std::stable_sort(body.begin(), body.end(),
                     [](const OutLine &a, const OutLine &b) { return a.source < b.source; });
    // Two passes over the new controls, each in item order: button, group box, label come out as
    // group box, button, label.
    for (const bool boxes : {true, false})
        for (size_t i = 1; i < m_items.size(); ++i)
            if (m_items[i]->line < 0 && (m_items[i]->kind == kKindGroupBox) == boxes)
                WriteControl(body, *m_items[i]);
    out.insert(out.end(), body.begin(), body.end());
    out.push_back({"END", endLine});
}

void CQhRes::WriteEvents(ScriptOut &out) const
{
    if (m_writeFromItems) {
        WriteEventsFromItems(out);
        return;
    }
    const auto &lines = m_file.lines();
    if (firstEventsLine < 0)
        return;
    for (int i = firstEventsLine; i <= lastEventsLine && size_t(i) < lines.size(); ++i)
        out.push_back({lines[size_t(i)], i, true});
}

void CQhRes::WriteEventsFromItems(ScriptOut &out) const
{
    const CQhDlg *form = Form();
    if (!form)
        return;
    ScriptOut entries;
    for (const auto &item : m_items) {
        // Gathers all handlers of one item on one line, each ended by ';'. Slots with an unknown
        // event code or an empty handler are skipped, and an item left with none gets no line.
        std::string line;
        for (const auto &slot : item->events) {
            std::string_view event = eventName(slot.code);
            if (!event.empty() && !slot.handler.empty())
                line.append(" ").append(event).append(", ").append(slot.handler).append(";");
        }
        if (!line.empty())
            entries.push_back({"\t" + item->name + "," + line, item->eventsLine});
    }
    // A form without handlers gets no block, unless the script had one.
    if (entries.empty() && firstEventsLine < 0)
        return;
    inSourceOrder(entries, 2 * std::max(eventsBeginLine, 0));
    out.push_back({form->name + " EVENTS", firstEventsLine});
    out.push_back({"BEGIN", eventsBeginLine});
    out.insert(out.end(), entries.begin(), entries.end());
    out.push_back({"END", eventsEndLine});
}

namespace {

std::string menuItemTail(const ListItem &item, bool popup)
{
    std::string out;
    bool images = item.image1 != -1 || item.image2 != -1;
    // The id may be left out only for a popup that has neither id, name nor images. Images follow
    // the id by position, so they force it out even when it is 0.
    bool id = !popup || item.id != 0 || !item.idName.empty() || images;
    if (id)
        out += ", " + (item.idName.empty() ? menuNumber(item.id) : item.idName);
    // Both image numbers are written as soon as one is set; the unset one, -1, becomes 4294967295.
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
    // The first modifier brings the comma and later ones a '+': Ctrl and Shift give ",
    // CTRL+SHIFT", and the key name is then joined on with another '+'.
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

// Writes the flat item list as nested blocks. The index is shared with the recursive calls, so
// each call goes on where the inner one stopped and returns at the first item above its level.
// Levels 0, 1, 1, 0 give a popup with two items, then a plain item.
void writeMenuItems(ScriptOut &out, const std::vector<ListItem> &items, size_t &i, int level)
{
    while (i < items.size() && items[i].level >= level) {
        const ListItem &item = items[i++];
        std::string indent(size_t(std::max(item.level, 0)) + 1, '\t');
        // i already points past the item, so this looks at its successor: a deeper one makes the
        // item a popup, whatever its flags are.
        if (i < items.size() && items[i].level > item.level) {
            out.push_back({indent + "POPUP " + scriptQuoted(item.text) + menuItemTail(item, true)});
            out.push_back({indent + "BEGIN"});
            writeMenuItems(out, items, i, items[i].level);
            out.push_back({indent + "END"});
        } else if (item.flags == kMenuSeparator) {
            out.push_back({indent + "MENUITEM SEPARATOR"});
        } else {
            out.push_back({indent + "MENUITEM " + scriptQuoted(item.text) + menuItemTail(item, false)});
        }
    }
}

} // namespace

void CQhRes::WriteMenu(ScriptOut &out) const
{
    if (!menu)
        return;
    out.push_back({""});
    out.push_back({"MENU " + scriptQuoted(menu->name)});
    out.push_back({"BEGIN"});
    size_t i = 0;
    while (i < menu->items.size()) {
        size_t before = i;
        // Takes the level from the next item, so a list whose first item is deeper than a later
        // one is still written to its end: for levels 1, 0 the first call stops at the second item
        // and a new call starts there.
        writeMenuItems(out, menu->items, i, menu->items[i].level);
        if (i == before)
            ++i; // an item above the menu's own level cannot be written
    }
    out.push_back({"END"});
}

} // namespace designer
