// The readers of dialog, events and menu blocks of a resource script.
#include <cctype>

#include "designer/CQhRes.h"
#include "designer/CQhResFile.h"
#include "designer/HostNames.h"
#include "designer/ScriptTables.h"
#include "designer/ScriptText.h"

namespace designer {

namespace {

// Turns the script's logical lines into dialog items, their events and menu records. ParseDialog
// finds a dialog's head line, feeds the header statements to ReadHeaderStatement, then walks the
// body twice, first for group boxes and then for the other controls. ParseEvents comes later and
// attaches handlers to those items by name. ParseMenu collects symbols on its way to a menu and
// reads the nested items into a flat list with levels. Searches without a name start at the file's
// cursor, which a successful read moves on and a fruitless search sets to 0; operands are consumed
// in order, so the sequence of reads is the syntax.
std::string upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The first one or two words of a line, upper-cased for comparing with keywords.
struct LineHead {
    // The spelling as written is kept beside the upper-cased words because it is what a block's
    // name is compared by.
    std::string first, second, firstAsWritten;
};
LineHead headOf(std::string_view line)
{
    OperandReader in(line);
    LineHead head;
    head.firstAsWritten = in.word();
    head.first = upper(head.firstAsWritten);
    head.second = upper(in.word());
    return head;
}

// An unknown word gives 0, so callers can OR the result in without a test and such words have no
// effect.
uint32_t flagOf(const NamedValue *table, size_t count, std::string_view word)
{
    for (size_t i = 0; i < count; ++i)
        if (equalsNoCase(table[i].name, word))
            return table[i].code;
    return 0;
}
template <size_t N> uint32_t flagOf(const NamedValue (&table)[N], std::string_view word)
{
    return flagOf(table, N, word);
}

// The reader must stand at x. Values are narrowed to 16 bits, so 40000 would arrive as -25536.
void readRect(OperandReader &in, CQhDlg &item)
{
    item.x = int16_t(in.number());
    item.y = int16_t(in.number());
    item.width = int16_t(in.number());
    item.height = int16_t(in.number());
}

int16_t atLeastOne(int16_t v) { return v < 1 ? int16_t(1) : v; }

} // namespace

void CQhRes::ReadHeaderStatement(const std::string &keyword, OperandReader &in, CQhDlg &form, int line)
{
    static constexpr std::pair<std::string_view, HeaderStatement> kStatements[] = {
        {"STYLE", kStyleLine}, {"CAPTION", kCaptionLine}, {"BANNER", kBannerLine},
        {"FONT", kFontLine}, {"HMENU", kMenuLine}, {"CONTEXTMENU", kContextMenuLine}};
    // The keyword must come upper-cased. A statement given twice keeps the later line, and its
    // later values replace the earlier ones below.
    for (const auto &[word, statement] : kStatements)
        if (keyword == word)
            statementLines[statement] = line;
    if (keyword == "CAPTION") {
        form.caption = in.quotedText();
    } else if (keyword == "STYLE") {
        // A STYLE line states the form's flags completely, so those of an earlier one are dropped.
        // Words not listed here are passed over, and cellMode is switched on but not off.
        form.flags = 0;
        for (std::string w = in.styleWord(); !w.empty(); w = in.styleWord()) {
            std::string u = upper(w);
            if (u == "QH_USECELL")
                cellMode = true;
            else if (u == "WS_MAXIMIZE")
                form.flags |= kWsMaximize;
            else if (u == "WS_MINIMIZE")
                form.flags |= kWsMinimize;
            else if (u == "DS_CENTER")
                form.flags |= kDsCenter;
        }
    } else if (keyword == "BANNER") {
        // The operands have a fixed order: two quoted texts, the name, two hexadecimal colours,
        // the icon, the picture, then flag words to the end of the line.
        bannerPresent = true;
        banner.caption = in.quotedText();
        banner.status = in.quotedText();
        banner.name = in.word();
        banner.colour1 = in.hexNumber();
        banner.colour2 = in.hexNumber();
        banner.bannerIcon = in.word();
        banner.bannerPicture = in.quotedText();
        // The constructor put in the flags of a dialog without a BANNER line; once there is such a
        // line, its own words alone count.
        banner.flags = 0;
        for (std::string w = in.styleWord(); !w.empty(); w = in.styleWord())
            banner.flags |= flagOf(kBannerFlags, w);
    } else if (keyword == "FONT") {
        int32_t size = in.number();
        // Size 0 asks for the default, which depends on cellMode as it stands at this line: -14 if
        // an earlier STYLE named QH_USECELL, otherwise -16.
        fontSize = size != 0 ? size : cellMode ? -14 : -16;
        faceName = in.quotedText();
    } else if (keyword == "HMENU") {
        form.menuName = in.quotedText();
    } else if (keyword == "CONTEXTMENU") {
        form.contextMenuName = in.quotedText();
    }
}

void CQhRes::ReadGroupBox(OperandReader &in, CQhDlg &form, int line)
{
    CQhDlg *item = NewItem();
    item->line = line;
    item->kind = kKindGroupBox;
    item->parent = &form;
    item->caption = in.quotedText();
    item->name = in.word();
    readRect(in, *item);
    // The header has been read by now, so cellMode is settled. Outside it 10, 20, 100, 50 becomes
    // 11, 21, 99, 49: the left and top edges move in by one while the right and bottom edges stay
    // at 110 and 70.
    if (!cellMode) {
        // Outside cell mode the box sits one unit inside the rectangle the script gives.
        item->x = int16_t(item->x + 1);
        item->y = int16_t(item->y + 1);
        item->width = int16_t(item->width - 1);
        item->height = int16_t(item->height - 1);
    }
}

// A false result means that no item was made, and ParseDialog then keeps the line to be written
// back. Each branch reads its operands in the order its keyword prescribes, so reads cannot be
// swapped.
bool CQhRes::ReadControl(const std::string &keyword, OperandReader &in, CQhDlg &form, int line)
{
    // Call this once the line is known to give a control, because NewItem adds to the dialog at
    // once. The parent pointer stays good as more items come, since each item is allocated on its
    // own.
    auto make = [&](uint16_t itemKind) {
        CQhDlg *item = NewItem();
        item->line = line;
        item->kind = itemKind;
        item->parent = &form;
        return item;
    };
    if (keyword == "LTEXT" || keyword == "CTEXT" || keyword == "RTEXT") {
        CQhDlg *item = make(kKindLabel);
        item->flags = keyword == "LTEXT" ? kAlignLeft : keyword == "CTEXT" ? kAlignCentre : kAlignRight;
        item->caption = in.quotedText();
        item->name = in.word();
        readRect(in, *item);
    } else if (keyword == "EDITTEXT") {
        CQhDlg *item = make(kKindTextBox);
        item->name = in.word();
        readRect(in, *item);
        // A height of 0 or less is raised to 1; the width is taken as given.
        item->height = atLeastOne(item->height);
        item->value = in.number();
        item->status = in.quotedText();
        item->caption = in.quotedText();
        // Flag words run to the end of the line. CONTEXTMENU is the exception among them, as it
        // takes the quoted text after it as the menu's name.
        for (std::string w = in.styleWord(); !w.empty(); w = in.styleWord()) {
            if (equalsNoCase(w, "CONTEXTMENU"))
                item->contextMenuName = in.quotedText();
            else
                item->flags |= flagOf(kTextBoxFlags, w);
        }
    } else if (keyword == "PUSHBUTTON" || keyword == "DEFPUSHBUTTON") {
        CQhDlg *item = make(kKindPushButton);
        item->caption = in.quotedText();
        item->name = in.word();
        readRect(in, *item);
        // A button may lie on the form's edge, where the designer places it.
        item->height = atLeastOne(item->height);
        if (keyword == "DEFPUSHBUTTON")
            item->flags |= kDefaultButton;
        item->status = in.quotedText();
        item->tooltip = in.quotedText();
        for (std::string w = in.styleWord(); !w.empty(); w = in.styleWord()) {
            // A word starting with ICN_ picks the icon and any other may be an alignment. Each
            // such word is looked up in both tables, where a miss adds 0.
            if (w.size() >= 4 && equalsNoCase(std::string_view(w).substr(0, 4), "ICN_"))
                item->iconIndex = iconIndex(w);
            else
                item->flags |= flagOf(kCaptionAlign, w) | flagOf(kIconAlign, w);
        }
    } else if (keyword == "LISTBOX" || keyword == "COMBOBOX" || keyword == "SPINBOX" ||
               keyword == "AUTOSPINBOX") {
        CQhDlg *item = make(keyword == "LISTBOX" ? kKindListBox
                            : keyword == "COMBOBOX" ? kKindComboBox : kKindSpin);
        item->name = in.word();
        readRect(in, *item);
        item->status = in.quotedText();
        item->tooltip = in.quotedText();
    } else if (keyword == "RADIOBUTTON" || keyword == "AUTORADIOBUTTON" || keyword == "CHECKBOX" ||
               keyword == "AUTOCHECKBOX" || keyword == "STATE3" || keyword == "AUTO3STATE") {
        // The radio keywords contain RADIO; the remaining four, the three-state ones included,
        // become check boxes.
        CQhDlg *item = make(keyword.find("RADIO") != std::string::npos ? kKindOption : kKindCheckBox);
        item->caption = in.quotedText();
        item->name = in.word();
        readRect(in, *item);
        item->status = in.quotedText();
        item->tooltip = in.quotedText();
    } else if (keyword == "ICON") {
        CQhDlg *item = make(kKindIcon);
        item->name = in.word();
        // An icon without a name has four words left, its rectangle: the empty name between
        // two commas is no word.
        OperandReader ahead = in;
        // Counted on a copy, so that the real reader still stands at the first of these words.
        int words = 0;
        while (!ahead.word().empty())
            ++words;
        // With a name there are five words, such as A, 10, 20, 32, 32, and the first is taken
        // here; with 10, 20, 32, 32 alone, taking one would shift the rectangle.
        if (words != 4)
            item->caption = in.word();
        readRect(in, *item);
    } else if (keyword == "IMAGE") {
        CQhDlg *item = make(kKindImage);
        item->name = in.word();
        readRect(in, *item);
        item->picture = in.quotedText();
    } else if (keyword == "PROGRESS" || keyword == "DATETIME") {
        CQhDlg *item = make(keyword == "PROGRESS" ? kKindProgress : kKindDateTime);
        item->name = in.word();
        readRect(in, *item);
    } else if (keyword == "CONTROL") {
        // Caption, name and class are held in locals until the kind is known, since a line that
        // turns out to be unusable must leave no item behind.
        std::string caption = in.quotedText();
        std::string itemName = in.word();
        std::string cls = in.quotedText();
        uint16_t controlKind = 0;
        uint32_t flags = 0;
        bool dateTime = equalsNoCase(cls, "SysDateTimePick32");
        bool progress = equalsNoCase(cls, "msctls_progress32");
        std::string w;
        // The style list ends at the first number, which is x; a sign counts, since a control
        // may lie left of the form's edge.
        auto isNumber = [](const std::string &word) {
            // "-5" is a number, because a digit follows the sign; a lone "-" is not. The caller
            // tests for an empty word first, which makes looking at the first character valid.
            size_t d = word[0] == '-' || word[0] == '+' ? 1 : 0;
            return d < word.size() && std::isdigit(static_cast<unsigned char>(word[d]));
        };
        // The loop has to consume x to notice it, so x is left in w and the remaining three
        // numbers are still in the reader. Of several button styles the last one decides the kind.
        for (w = in.styleWord(); !w.empty() && !isNumber(w); w = in.styleWord()) {
            std::string u = upper(w);
            if (dateTime)
                flags |= flagOf(kDateFlags, u);
            else if (u == "BS_AUTORADIOBUTTON" || u == "BS_RADIOBUTTON")
                controlKind = kKindOption;
            else if (u == "BS_AUTOCHECKBOX" || u == "BS_CHECKBOX" || u == "BS_3STATE" ||
                     u == "BS_AUTO3STATE")
                controlKind = kKindCheckBox;
            else if (u == "BS_DEFPUSHBUTTON" || u == "BS_PUSHBUTTON")
                controlKind = kKindPushButton;
        }
        // The class overrides any kind a button style chose, and flags survive for date controls
        // alone.
        if (dateTime)
            controlKind = kKindDateTime;
        else if (progress)
            controlKind = kKindProgress, flags = 0;
        else
            flags = 0;
        if (w.empty() || controlKind == 0)
            return false; // ends before its x, or no kind: skipped
        CQhDlg *item = make(controlKind);
        item->caption = caption;
        item->name = itemName;
        int32_t x = 0;
        // This is the word that ended the style list, and so it is parsed from the text rather
        // than read from the line.
        parseSignedDecimal(w, x);
        item->x = int16_t(x);
        item->y = int16_t(in.number());
        item->width = int16_t(in.number());
        item->height = int16_t(in.number());
        item->flags = flags;
        item->status = in.quotedText();
        item->tooltip = in.quotedText();
    } else {
        return false;
    }
    return true;
}

// Fills this resource from the first matching dialog, or from the next one after the cursor when
// no name is wanted. Call it on an empty resource, as it adds items and kept lines to what is
// there.
bool CQhRes::ParseDialog(std::optional<std::string_view> wanted)
{
    const auto &lines = m_file.lines();
    size_t i = wanted ? 0 : size_t(std::max(m_file.cursor, 0));
    bool skipping = false;
    for (; i < lines.size(); ++i) {
        LineHead head = headOf(lines[i]);
        // A block opened by a line with BEGIN as its second word is passed over up to a line with
        // END as its second word, so nothing within it is taken for a dialog. A bare BEGIN line
        // has no second word and does not start this.
        if (skipping) {
            skipping = head.second != "END";
            continue;
        }
        if (head.first == "DEFINE")
            continue; // a symbol line, even when its name is DIALOG or BEGIN
        if (head.second == "BEGIN") {
            skipping = true;
            continue;
        }
        if ((head.second == "DIALOG" || head.second == "DIALOGEX") &&
            (!wanted || equalsNoCase(head.firstAsWritten, *wanted)))
            break;
    }
    if (i >= lines.size()) {
        // Lets the next search, for menus or for dialogs, start from the top of the file.
        m_file.cursor = 0;
        return false;
    }
    // Must be the first item made, because Form() returns the front of the list.
    CQhDlg *form = NewItem();
    form->kind = kKindForm;
    form->line = int(i);
    {
        OperandReader in(lines[i]);
        form->name = in.word();
        // Steps over the DIALOG or DIALOGEX keyword, so that the rectangle comes next.
        in.word();
        readRect(in, *form);
    }
    name = form->name;
    firstLine = int(i);
    // Header statements up to BEGIN.
    for (++i; i < lines.size(); ++i) {
        OperandReader in(lines[i]);
        std::string keyword = upper(in.word());
        if (keyword == "BEGIN")
            break;
        ReadHeaderStatement(keyword, in, *form, int(i));
    }
    if (i < lines.size())
        beginLine = int(i);
    // When no BEGIN was found, this lies beyond the last line: neither loop below runs, and the
    // dialog ends as one without an END.
    size_t body = i + 1;
    // Group boxes first, then the other controls, as the remote GUI draws frames beneath.
    for (i = body; i < lines.size(); ++i) {
        OperandReader in(lines[i]);
        std::string keyword = upper(in.word());
        if (keyword == "END")
            break;
        if (keyword == "GROUPBOX")
            ReadGroupBox(in, *form, int(i));
    }
    // The second pass covers the same lines again, so the items are not in script order when a
    // group box follows another control; each item's line tells where it stood.
    for (i = body; i < lines.size(); ++i) {
        OperandReader in(lines[i]);
        std::string keyword = upper(in.word());
        if (keyword == "END")
            break;
        // The keyword test comes first so that a group box, already made by the pass above, is not
        // kept as an unknown line as well. Blank and comment lines do end up among the kept ones.
        if (keyword != "GROUPBOX" && !ReadControl(keyword, in, *form, int(i)))
            keptLines.push_back(int(i));
    }
    if (i < lines.size()) {
        lastLine = endLine = int(i);
        // The cursor rests on the END line itself, which the next search passes over since it has
        // no second word.
        m_file.cursor = int(i);
    } else {
        // The body ran out before its END: the block reaches to the end of the file, so a
        // copy on saving keeps every line that was read for it, and the next search starts
        // after it instead of finding it again.
        lastLine = int(lines.size()) - 1;
        m_file.cursor = int(lines.size());
    }
    return true;
}

std::vector<std::string> CQhRes::KeptNames() const
{
    std::vector<std::string> names;
    for (int k : keptLines) {
        // Kept lines are indices into the file's logical lines, so they hold as long as the same
        // text stays loaded.
        OperandReader in(m_file.lines()[size_t(k)]);
        if (in.word().rfind("//", 0) == 0)
            continue;
        in.quotedText();
        // A line such as TREE "Files", Tree1 gives Tree1. When a number or nothing stands in that
        // place, the line contributes no name.
        if (std::string itemName = in.word(); IsHostIdentifier(itemName))
            names.push_back(std::move(itemName));
    }
    return names;
}

// Needs the dialog read first, for its name and its items. It searches from the top without using
// the cursor and takes the first events block of that name.
void CQhRes::ParseEvents()
{
    const auto &lines = m_file.lines();
    size_t i = 0;
    for (; i < lines.size(); ++i) {
        LineHead head = headOf(lines[i]);
        // The block's name is compared without regard to case, unlike the item names inside the
        // block, which must match exactly. DEFINE lines are excluded because EVENTS could be a
        // symbol's name.
        if (head.second == "EVENTS" && head.first != "DEFINE" && equalsNoCase(head.firstAsWritten, name))
            break;
    }
    if (i >= lines.size())
        return;
    firstEventsLine = int(i);
    for (++i; i < lines.size() && headOf(lines[i]).first != "BEGIN"; ++i) {
    }
    if (i < lines.size())
        eventsBeginLine = int(i);
    for (++i; i < lines.size(); ++i) {
        OperandReader in(lines[i]);
        std::string itemName = in.word();
        if (upper(itemName) == "END") {
            lastEventsLine = eventsEndLine = int(i);
            return;
        }
        CQhDlg *item = nullptr;
        // The form is one of these items too, so its own events stand on a line with its name.
        for (const auto &candidate : m_items)
            if (candidate->name == itemName) {
                item = candidate.get();
                break;
            }
        // A line for an item the designer did not make is left out of the model.
        if (!item)
            continue;
        item->eventsLine = int(i);
        std::string_view rest = in.restAfterSeparators();
        // The rest of the line is a list of event and handler pairs: "A, F1; B, F2" is cut at the
        // semicolon into "A, F1" and "B, F2", and each piece at its first comma. A piece without a
        // comma, such as the empty one between two semicolons, is passed over.
        while (!rest.empty()) {
            size_t semi = rest.find(';');
            std::string_view piece = rest.substr(0, semi);
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
            size_t comma = piece.find(',');
            if (comma == std::string_view::npos)
                continue;
            auto trim = [](std::string_view s) {
                while (!s.empty() && isScriptSpace(s.front()))
                    s.remove_prefix(1);
                while (!s.empty() && isScriptSpace(s.back()))
                    s.remove_suffix(1);
                return s;
            };
            int code = eventCode(trim(piece.substr(0, comma)));
            // Code 0 stands for an unknown event and also marks a free slot, so it must not be
            // stored.
            if (code != 0)
                item->addEvent(uint32_t(code), std::string(trim(piece.substr(comma + 1))));
        }
    }
    lastEventsLine = int(lines.size()) - 1; // the block ran out before its END
}

bool CQhRes::ParseMenuItem(MenuTokenizer &tokens, ListItem &item) const
{
    // Numbers are told apart by their position among the numbers, whatever stands between them:
    // the first is the id, the next two the images, and a fourth makes the item unreadable.
    int numbers = 0;
    bool first = true;
    for (Token t = tokens.next(); t != Token::EndOfLine; t = tokens.next(), first = false) {
        switch (t) {
        case Token::Number:
            if (numbers == 0)
                item.id = int32_t(tokens.value());
            else if (numbers == 1)
                item.image1 = int32_t(tokens.value());
            else if (numbers == 2)
                item.image2 = int32_t(tokens.value());
            else
                return false;
            ++numbers;
            break;
        case Token::String:
            (first ? item.text : item.status) = tokens.text();
            break;
        case Token::Disable: item.flags |= kMenuDisabled; break;
        case Token::Enable: item.flags &= ~kMenuDisabled; break;
        case Token::Separator: item.flags |= kMenuSeparator; break;
        case Token::Checked: item.flags |= kMenuChecked; break;
        case Token::Radio: item.flags |= kMenuRadio; break;
        case Token::Hidden: item.flags |= kMenuHidden; break;
        // The key's value is added into the same word that holds the menu flags.
        case Token::KeyCombination: item.flags += tokens.value(); break;
        default:
            return false;
        }
    }
    // The name is looked up by value, not taken from the line, so an item written with a plain
    // number gets one too. Where symbols share a value, the first defined is used.
    if (const char *symbol = m_file.FindSymbolName(item.id))
        item.idName = symbol;
    return true;
}

// Works in two stages: a search that follows BEGIN and END to stay outside other blocks and
// collects DEFINE lines, then the reading of the menu found. A menu that cannot be read whole is
// reported and not returned.
std::optional<MenuRecord> CQhRes::ParseMenu(MenuKind menuKind, std::optional<std::string_view> wanted)
{
    const auto &lines = m_file.lines();
    size_t i = wanted ? 0 : size_t(std::max(m_file.cursor, 0));
    int depth = 0;
    MenuRecord record;
    record.kind = menuKind;
    auto notFound = [this] {
        m_file.cursor = 0;
        return std::nullopt;
    };
    for (;; ++i) {
        if (i >= lines.size())
            return notFound();
        MenuTokenizer tokens(lines[i], m_file.symbols());
        Token t = tokens.next();
        if (t == Token::Begin) {
            ++depth;
        } else if (t == Token::End) {
            // An END with no open block ends the search, since the nesting count can no longer
            // tell what lies outside a block.
            if (depth == 0)
                return notFound();
            --depth;
        } else if (t == Token::Define) {
            // Symbols are stored as they are met, so that later items can use them. A repeated
            // search meets the same lines again without harm, because a name already known is
            // accepted and keeps its value.
            if (int result = m_file.ParseDefine(tokens.rest(), int(i)); result != 0) {
                m_file.ReportProblem("line " + std::to_string(i + 1) + ": DEFINE with a bad " +
                                     (result == 7 ? "name" : "value") + " ends the search for menus");
                return notFound();
            }
        } else if (t == Token::Menu && depth == 0) {
            // The depth is 0 here, so the count for the menu's own blocks starts afresh below.
            if (tokens.next() == Token::String && (!wanted || equalsNoCase(tokens.text(), *wanted))) {
                record.name = tokens.text();
                break;
            }
        }
    }
    // A menu that fails is not stored; the file says where, for it would be gone after a save.
    size_t start = i;
    auto failed = [&](size_t line, const char *why) {
        m_file.ReportProblem("menu " + scriptQuoted(record.name) + " of line " + std::to_string(start + 1) +
                             ": " + why + " in line " + std::to_string(line + 1));
        return std::nullopt;
    };
    // Set after the MENU line and after each popup, which both must be followed by a block. Blank
    // and comment lines may stand in between.
    bool expectBegin = true;
    uint32_t number = 0;
    for (++i; i < lines.size(); ++i) {
        MenuTokenizer tokens(lines[i], m_file.symbols());
        Token t = tokens.next();
        if (t == Token::EndOfLine || t == Token::Comment)
            continue;
        if (t == Token::Begin) {
            // Each level is a submenu on the screen and a tab more on every line written
            // below it: a deeper menu is refused rather than read.
            if (++depth > kMaxMenuDepth)
                return failed(i, ("submenus nested deeper than " + std::to_string(kMaxMenuDepth) + " levels").c_str());
            expectBegin = false;
            continue;
        }
        if (expectBegin)
            return failed(i, "BEGIN expected");
        if (t == Token::End) {
            // Back at 0 the menu's own block is closed. The cursor goes past this END, because a
            // search that started on it would meet an END without a block and give up.
            if (--depth == 0) {
                m_file.cursor = int(i + 1);
                record.firstLine = int(start);
                record.lastLine = int(i);
                return record;
            }
        } else if (t == Token::MenuItem || t == Token::Popup) {
            ListItem item;
            // Numbers run on through all levels in reading order, starting at 0.
            item.number = number++;
            // Items of the outer block get level 0 and those of a popup inside it level 1. The
            // list stays flat: a popup's children are the deeper items that follow it.
            item.level = depth - 1;
            if (!ParseMenuItem(tokens, item))
                return failed(i, "an item that cannot be read");
            record.items.push_back(std::move(item));
            expectBegin = t == Token::Popup;
        } else if (t == Token::Define) {
            // The symbol is taken into the file even though the menu is refused.
            m_file.ParseDefine(tokens.rest(), int(i));
            return failed(i, "a DEFINE");
        } else {
            return failed(i, "an unknown statement");
        }
    }
    if (depth == 0 && !expectBegin) {
        record.firstLine = int(start);
        record.lastLine = int(lines.size()) - 1;
        return record;
    }
    // The lines ran out inside the menu or before its BEGIN, so the last line of the file is the
    // one reported.
    return failed(lines.size() - 1, "the end of the file");
}

} // namespace designer
