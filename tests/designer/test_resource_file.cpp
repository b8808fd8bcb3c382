// The resource model over whole scripts: the readers' edge cases, the writer against the
// independent golden scripts, slots and order, symbols, and saving.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "DesignerTestSupport.h"
#include "designer/CQhResFile.h"
#include "designer/ScriptTables.h"

using namespace designer;
using namespace designer_test;

namespace {
// Feeds short resource scripts, and the golden ones from disk, through CQhResFile and checks both
// directions: what the readers make of dialogs, controls, events, menus and symbols, and what text
// the model gives back. parse() yields a loaded file whose resources are reached by slot number.
// rewrite() and Serialize() turn it into text again, which the tests compare or read a second
// time. dialogText() builds many of the scripts: its style argument is glued to the end of the
// STYLE line, so it can add flags or, after a line break, whole further lines such as FONT.
std::string dialogText(const std::string &name, const std::string &body, const std::string &style = "")
{
    return name + " DIALOG 0, 0, 100, 50\nSTYLE DS_MODALFRAME" + style + "\nBEGIN\n" + body + "END\n";
}
// Gives null for an empty slot but hands the index on unchecked. Index 0 is the form itself, so
// the controls of a dialog start at 1.
const CQhDlg *item(const CQhResFile &f, int slot, size_t index)
{
    return f.GetRes(slot) ? f.GetRes(slot)->Item(index) : nullptr;
}
} // namespace

TEST(ResourceScript, GoldenScriptsReadAndWriteBackByteForByte)
{
    for (const char *name : {"forms.rc", "cells.rc", "menus.rc"}) {
        std::string golden = readFile(goldenDir() / name);
        auto file = parse(golden);
        // An exact comparison: one changed blank or line end in the writer fails it.
        EXPECT_EQ(rewrite(*file), golden) << name;
    }
}

TEST(ResourceScript, GoldenFormReadsAsWritten)
{
    // The menu checked below sits in slot 2, so dialogs and menus share one numbering. The
    // run-time tests use the same MAIN form, so a change to forms.rc has to be followed in both
    // places.
    auto file = parse(readFile(goldenDir() / "forms.rc"));
    const CQhRes *main = file->GetRes(0);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->name, "MAIN");
    EXPECT_EQ(main->Form()->caption, "Customer \"record\"");
    EXPECT_EQ(main->Form()->flags, kWsMaximize | kDsCenter);
    EXPECT_EQ(main->Form()->menuName, "MainMenu");
    EXPECT_TRUE(main->bannerPresent);
    EXPECT_EQ(main->banner.colour2, 0x102030u);
    EXPECT_EQ(main->banner.flags, 0x122u);
    // Group boxes first, moved one unit in outside cell mode.
    EXPECT_EQ(main->Item(1)->kind, kKindGroupBox);
    // The far edge stays where it was: x goes up by one and the width down by one, so 8 and 150 in
    // the script become 9 and 149.
    EXPECT_EQ(main->Item(1)->x, 9);
    EXPECT_EQ(main->Item(1)->width, 149);
    // ItemCount() includes the form at index 0, so the last control is at ItemCount() - 1 and this
    // is the one before it.
    const CQhDlg *ok = main->Item(main->ItemCount() - 2);
    EXPECT_EQ(ok->name, "btnOk");
    EXPECT_EQ(ok->tooltip, "Saves \"all\"");
    // The first two values share the bit 0x800000, so together they are 0x850000, with the default
    // button's bit on top.
    EXPECT_EQ(ok->flags, 0x810000u | 0x840000u | kDefaultButton);
    EXPECT_EQ(ok->iconIndex, iconIndex("ICN_OK"));
    EXPECT_EQ(ok->events[0].code, 0x21u);
    EXPECT_EQ(ok->events[0].handler, "OnOk");
    const CQhRes *menu = file->GetRes(2);
    ASSERT_TRUE(menu && menu->menu);
    EXPECT_EQ(menu->menu->items[3].idName, "MNU.FILE_1");
    // Menu items are one flat list in file order. Nesting is kept as a level number, so this item
    // lies two popups deep.
    EXPECT_EQ(menu->menu->items[9].level, 2);
    EXPECT_EQ(menu->menu->items[9].flags, 0x20000000u | 0x2108u);
}

TEST(ResourceScript, DialogReaderEdges)
{
    // Four of the seven lines in the first body become controls. c2 is a "Button" without a check
    // box style, c3 lacks its numbers and BOGUS is no known control. A dropped line does not end
    // the block: e1 after c2 and c3 is still read.
    auto file = parse(dialogText("D", "\tGROUPBOX \"g\", g1, 10, 10, 100, 50\n"
                                      "\tCTEXT \"c\", l1, 1, 1, 1, 1\n"
                                      "\tCONTROL \"x\", c1, \"Button\", BS_AUTOCHECKBOX, 1, 2, 3, 4\n"
                                      "\tCONTROL \"x\", c2, \"Button\", WS_TABSTOP, 1, 2, 3, 4\n"
                                      "\tCONTROL \"x\", c3, \"Button\", BS_CHECKBOX\n"
                                      "\tEDITTEXT e1, 1, 1, 1, 0, 0,\"\", \"init\"\n"
                                      "\tBOGUS a, b, c\n") +
                      dialogText("C", "\tGROUPBOX \"g\", g1, 10, 10, 100, 50\n", " | QH_USECELL\nFONT 0 \"F\"") +
                      dialogText("P", "", "\nFONT 0 \"F\""));
    const CQhRes *d = file->GetRes(0);
    ASSERT_EQ(d->ItemCount(), 5u); // form, group box, label, check box, text box
    EXPECT_EQ(d->Item(1)->x, 11);
    EXPECT_EQ(d->Item(1)->height, 49);
    EXPECT_EQ(d->Item(2)->flags, kAlignCentre);
    EXPECT_EQ(d->Item(3)->kind, kKindCheckBox);
    // BS_AUTOCHECKBOX chooses the kind and leaves no bit behind in the flags.
    EXPECT_EQ(d->Item(3)->flags, 0u);
    // Of the two strings after the numbers, the first is the status text and the second the
    // initial text, which is kept as the caption.
    EXPECT_EQ(d->Item(4)->status, "");
    EXPECT_EQ(d->Item(4)->caption, "init");
    // The script gives a height of 0, which is raised to 1. The other 0 after it is the box's
    // value, not a size.
    EXPECT_EQ(d->Item(4)->height, 1);
    EXPECT_EQ(item(*file, 1, 1)->x, 10); // cell mode keeps the numbers
    // FONT 0 stands for a default that depends on the mode: -14 with QH_USECELL, -16 without it.
    EXPECT_EQ(file->GetRes(1)->fontSize, -14);
    EXPECT_EQ(file->GetRes(2)->fontSize, -16);
}

TEST(ResourceScript, ADialogWhoseBodyRunsOutIsKeptWhole)
{
    // There is no END here. The end of the text closes the block, so the form and its label both
    // count.
    std::string text = "D DIALOG 0,0,1,1\nBEGIN\n\tLTEXT \"a\", l, 1, 1, 1, 1\n";
    auto file = parse(text);
    ASSERT_TRUE(file->GetRes(0));
    EXPECT_EQ(file->GetRes(0)->ItemCount(), 2u);
    // ModelText puts a line break before the block and none after its last line. Serialize gives
    // the input back as it came, without adding an END.
    EXPECT_EQ(file->ModelText(), crlf("\nD DIALOG 0,0,1,1\nBEGIN\n\tLTEXT \"a\", l, 1, 1, 1, 1"));
    EXPECT_EQ(file->Serialize(), text);
}

TEST(ResourceScript, EventsReader)
{
    // Entries are split at semicolons. The dialog's name and the event names are matched without
    // regard to case, as d and wevent_gotfocus show, but control names exactly, so B1 is not b1.
    auto file = parse(dialogText("D", "\tPUSHBUTTON \"b\", b1, 1, 1, 1, 1\n") +
                      "d EVENTS\nBEGIN\n\tb1, wEVENT_Click, OnB; junk; wEVENT_Nope, X; wevent_gotfocus , G ;\n"
                      "\tnobody, wEVENT_Click, Lost;\n\tB1, wEVENT_Click, WrongCase;\nEND\n");
    const CQhDlg *b = item(*file, 0, 1);
    EXPECT_EQ(b->events[0].code, 0x21u);
    EXPECT_EQ(b->events[0].handler, "OnB");
    // junk and wEVENT_Nope use up no slot, so the next good entry follows directly in slot 1, with
    // the blanks around G trimmed.
    EXPECT_EQ(b->events[1].code, 0x41u);
    EXPECT_EQ(b->events[1].handler, "G");
    // Code 0 marks an unused slot. WrongCase would turn up here if B1 were taken for b1.
    EXPECT_EQ(b->events[2].code, 0u);
    // Events for a control that does not exist, here nobody, must be dropped and not fall to the
    // form at index 0.
    for (const auto &slot : item(*file, 0, 0)->events)
        EXPECT_EQ(slot.code, 0u);
}

TEST(ResourceScript, MenuReaderEdges)
{
    // ok tells whether the menu is accepted as a whole. After its text an item takes up to three
    // numbers, the id and two images, and then a shortcut. CTRL alone and a letter alone are both
    // refused, and so is a comment behind an item, though one on its own line is fine.
    struct Case {
        const char *body;
        bool ok;
    } cases[] = {
        {"BEGIN\nMENUITEM \"a\", 100, CTRL+O\nEND", true},
        {"BEGIN\nMENUITEM \"a\", 1, 2, 3, 4\nEND", false},   // a fourth number
        {"BEGIN\nMENUITEM \"a\", CTRL\nEND", false},
        {"BEGIN\nMENUITEM \"a\", A\nEND", false},
        {"BEGIN\nMENUITEM \"a\" // c\nEND", false},
        {"MENUITEM \"a\"\nEND", false},                      // BEGIN expected
        {"BEGIN\nDEFINE X 1\nEND", false},
        {"BEGIN\nPOPUP \"p\"\nBEGIN\nMENUITEM \"a\"\nEND\n", false}, // lines run out
        {"BEGIN\n// comment\n\nMENUITEM SEPARATOR\nEND", true},
    };
    for (const auto &c : cases) {
        auto file = parse(std::string("MENU \"M\"\n") + c.body + "\n");
        // A refused menu fills no slot at all, not even with the items read before the bad line.
        EXPECT_EQ(file->GetRes(0) != nullptr, c.ok) << c.body;
        EXPECT_EQ(file->problems().empty(), c.ok) << c.body; // a menu the designer cannot edit is told
        // and a save keeps its lines as they are.
        EXPECT_EQ(file->Serialize(), std::string("MENU \"M\"\n") + c.body + "\n") << c.body;
    }
    // END cannot be a symbol's name. The failure stops the search for menus instead of skipping
    // one line, so the well-formed menu below it is not loaded.
    const std::string badDefineText = "DEFINE END 1\nMENU \"M\"\nBEGIN\nEND\n";
    auto badDefine = parse(badDefineText);
    EXPECT_EQ(badDefine->GetRes(0), nullptr);
    // The DEFINE that ends the search; the menu's lines, which no reader took, stay in a save.
    ASSERT_EQ(badDefine->problems().size(), 1u);
    EXPECT_NE(badDefine->problems()[0].find("line 1"), std::string::npos) << badDefine->problems()[0];
    EXPECT_EQ(badDefine->Serialize(), badDefineText);
    auto file = parse("DEFINE open 100\nDEFINE OPEN 200\nMENU \"m\"\nBEGIN\n"
                      "MENUITEM \"o\", open, CTRL+O\nMENUITEM SEPARATOR, CHECKED\nEND\n");
    // Symbol names ignore case and the first definition wins: open stays 100 although OPEN 200
    // follows, and the item's id name comes back in capitals.
    const auto &items = file->GetRes(0)->menu->items;
    EXPECT_EQ(items[0].id, 100);
    EXPECT_EQ(items[0].idName, "OPEN");
    // CTRL gives 0x2000 and the key its character code, 0x4F for O, which makes 0x204F.
    EXPECT_EQ(items[0].flags, 0x204Fu);
    EXPECT_EQ(items[1].flags, kMenuSeparator | kMenuChecked);
    ASSERT_EQ(file->symbols().size(), 1u);
    EXPECT_EQ(file->symbols()[0].value, 100);
}

TEST(ResourceScript, DefineResults)
{
    // ParseDefine gets the text that follows the keyword, leading blank included. It returns 0 on
    // success, 7 for a name it refuses and 8 for a value that is missing or unusable.
    CQhResFile file("x.rc");
    EXPECT_EQ(file.ParseDefine(" A 5"), 0);
    EXPECT_EQ(file.ParseDefine(" a 6"), 0); // already a symbol: keeps its value
    EXPECT_EQ(file.symbols()[0].value, 5);
    EXPECT_EQ(file.ParseDefine(" B a"), 0); // another symbol's value
    EXPECT_EQ(file.symbols()[1].value, 5);
    EXPECT_EQ(file.ParseDefine(" END 1"), 7);
    EXPECT_EQ(file.ParseDefine(" \"s\" 1"), 7);
    EXPECT_EQ(file.ParseDefine(" C -1"), 8);
    EXPECT_EQ(file.ParseDefine(" C"), 8);
    // The four refused lines leave no half-made symbol behind: just A and B exist.
    EXPECT_EQ(file.symbols().size(), 2u);
}

TEST(ResourceScript, WriterKeepsWhatTheReaderReads)
{
    // Everything that was dropped on a save once: menu links, context menus, tooltips, the text
    // box's value, caption alignment, a quote in a caption, menus with '.' in their ids.
    std::string text =
        "F DIALOG 1, 2, 3, 4\nSTYLE x\nCAPTION \"say \"\"hi\"\"\"\nHMENU \"M\"\nCONTEXTMENU \"C\"\nBEGIN\n"
        "\tEDITTEXT e, 1, 1, 1, 1, 77,\"s\", \"t\", ES_CALCULATOR|ES_CUSTOM|CONTEXTMENU \"C\"\n"
        "\tPUSHBUTTON \"b\" ,b, 1, 1, 1, 1,\"\", \"tip\", PB_CLEFT\n"
        "\tLISTBOX  l, 1, 1, 1, 1, \"\", \"ltip\"\nEND\n"
        "MENU \"M\"\nBEGIN\n\tMENUITEM \"x\", 7, 8\nEND\n";
    auto file = parse(text);
    // The input's uneven blanks are not expected back. What must hold is that writing settles: the
    // text written once, read and written again, stays the same. The fields below are taken from
    // the second reading, so each has been through the writer.
    std::string once = rewrite(*file);
    auto again = parse(once);
    EXPECT_EQ(rewrite(*again), once);
    const CQhRes *d = again->GetRes(0);
    EXPECT_EQ(d->Form()->caption, "say \"hi\"");
    EXPECT_EQ(d->Form()->menuName, "M");
    EXPECT_EQ(d->Form()->contextMenuName, "C");
    EXPECT_EQ(d->Item(1)->value, 77);
    // The two ES_ names make these bits. CONTEXTMENU stands in the same list but carries a name,
    // so it goes to contextMenuName and adds no bit.
    EXPECT_EQ(d->Item(1)->flags, 0x400u | 0x2000u);
    EXPECT_EQ(d->Item(1)->contextMenuName, "C");
    EXPECT_EQ(d->Item(2)->tooltip, "tip");
    EXPECT_EQ(d->Item(2)->flags, kPbCLeft);
    EXPECT_EQ(d->Item(3)->tooltip, "ltip");
    const ListItem &m = again->GetRes(1)->menu->items[0];
    EXPECT_EQ(m.id, 7);
    EXPECT_EQ(m.image1, 8);
    // A second image that is left out is stored as -1, not 0.
    EXPECT_EQ(m.image2, -1);
}

TEST(ResourceScript, WrittenLinesNeverJoinOrTurnIntoOtherBlocks)
{
    // A banner without flags must not end its line in a comma, which would join the next line;
    // a symbol named DIALOG must not read back as a dialog.
    auto file = parse("F DIALOG 1, 2, 3, 4\nBANNER \"t\",\"c\", w, 1, 2 , ICN_OK, \"p\"\nFONT 9 \"Face\"\nBEGIN\nEND\n"
                      "DEFINE DIALOG 7\nMENU \"M\"\nBEGIN\nMENUITEM \"x\", DIALOG\nEND\n");
    std::string once = rewrite(*file);
    auto again = parse(once);
    EXPECT_EQ(rewrite(*again), once);
    ASSERT_TRUE(again->GetRes(0));
    // The face name comes from the line after the banner, so it is right only if the two lines
    // stayed apart.
    EXPECT_EQ(again->GetRes(0)->faceName, "Face");
    EXPECT_EQ(again->GetRes(0)->banner.flags, 0u);
    EXPECT_EQ(again->GetRes(1)->kind, ResKind::Menu);
    // A third resource would mean that the DEFINE line was read as a dialog, since DIALOG is its
    // second word just as in a real header.
    EXPECT_EQ(again->GetRes(2), nullptr);
    EXPECT_EQ(again->GetRes(1)->menu->items[0].id, 7);
    // A control left of the form's edge keeps its place.
    auto left = parse("F DIALOG 1, 2, 3, 4\nBEGIN\n\tCONTROL \"\", p, \"msctls_progress32\",  ,-5, 6, 7, 8\nEND\n");
    // The style field before -5 is blank, but its comma still counts. The height of 8 shows that
    // none of the four numbers slipped by a place.
    EXPECT_EQ(left->GetRes(0)->Item(1)->x, -5);
    EXPECT_EQ(left->GetRes(0)->Item(1)->height, 8);
}

TEST(ResourceScript, MenuIdsWithDotsSurviveSaveAndLoad)
{
    auto file = parse("");
    CQhRes *menu = file->NewMenuRes();
    // The resource and the menu inside it each hold a name, and both are set here.
    menu->name = menu->menu->name = "M";
    ListItem a;
    a.text = "File 1";
    a.id = 300;
    a.idName = "mnu.File_1";
    menu->menu->items.push_back(a);
    auto reloaded = parse(file->Serialize());
    ASSERT_TRUE(reloaded->GetRes(0));
    EXPECT_EQ(reloaded->GetRes(0)->menu->items[0].id, 300);
    // Id names come back in capitals, so mnu.File_1 does not return letter for letter.
    EXPECT_EQ(reloaded->GetRes(0)->menu->items[0].idName, "MNU.FILE_1");
}

TEST(ResourceScript, SeparatorsWithFlagsAndNegativeValuesReadBack)
{
    auto file = parse("");
    CQhRes *menu = file->NewMenuRes();
    menu->name = menu->menu->name = "M";
    ListItem sep, neg, lone;
    sep.flags = kMenuSeparator | kMenuChecked;
    neg.text = "n";
    neg.id = -5;
    neg.idName = "NEG";
    lone.text = "a";
    lone.id = 1;
    lone.flags = 'A'; // a character key without modifier cannot be written
    menu->menu->items = {sep, neg, lone};
    auto reloaded = parse(file->Serialize());
    ASSERT_TRUE(reloaded->GetRes(0)) << file->Serialize();
    const auto &items = reloaded->GetRes(0)->menu->items;
    EXPECT_EQ(items[0].flags, kMenuSeparator | kMenuChecked);
    // DefineResults has a DEFINE refuse -1, so a negative id cannot count on a symbol line to
    // survive. The number is checked here, the name NEG is not.
    EXPECT_EQ(items[1].id, -5);
    // The key has to be left out by the writer: the reader refuses a bare letter, as
    // MenuReaderEdges shows, and the whole menu would be lost with it.
    EXPECT_EQ(items[2].flags, 0u);
}

TEST(ResourceScript, SlotsKeepTheFileOrder)
{
    std::string text;
    for (int i = 0; i < 22; ++i)
        text += dialogText("D" + std::to_string(i), "");
    auto file = std::make_unique<CQhResFile>("x.rc");
    file->LoadFromBytes(text);
    // The slots are numbered 0 to 19. Without a name LoadDialogs returns how many dialogs it
    // loaded; with a name it returns the slot, or -1.
    EXPECT_EQ(file->LoadDialogs(), 20);
    EXPECT_EQ(file->GetRes(19)->name, "D19");
    EXPECT_EQ(file->LoadDialogs("D21"), -1); // no slot left
    auto three = parse(dialogText("A", "") + dialogText("B", "") + dialogText("C", "") +
                       "MENU \"m1\"\nBEGIN\nEND\nMENU \"m2\"\nBEGIN\nEND\n");
    std::string saved = three->Serialize();
    // The first dialog starts the saved text, with no line break ahead of it as in ModelText. The
    // later ones are searched for together with their line break, so that they match only at the
    // start of a line.
    EXPECT_EQ(saved.find("A DIALOG"), 0u);
    EXPECT_LT(saved.find("A DIALOG"), saved.find("\nB DIALOG"));
    EXPECT_LT(saved.find("\nB DIALOG"), saved.find("\nC DIALOG"));
    EXPECT_LT(saved.find("\nC DIALOG"), saved.find("MENU \"m1\""));
    EXPECT_LT(saved.find("MENU \"m1\""), saved.find("MENU \"m2\""));
    // Unchanged dialogs are copied; lines between blocks are no part of the model, and a save
    // keeps them.
    const std::string note = "// note\n" + dialogText("A", "\tLTEXT \"x\",  l, 1,1,1,1\n");
    auto copied = parse(note);
    EXPECT_EQ(copied->ModelText(), crlf("\nA DIALOG 0, 0, 100, 50\nSTYLE DS_MODALFRAME\nBEGIN\n"
                                        "\tLTEXT \"x\",  l, 1,1,1,1\nEND"));
    EXPECT_EQ(copied->Serialize(), note);
}

TEST(ResourceScript, NamedSearches)
{
    auto file = std::make_unique<CQhResFile>("x.rc");
    file->LoadFromBytes(dialogText("A", "") + dialogText("B", ""));
    EXPECT_EQ(file->LoadDialogs("nothere"), -1);
    EXPECT_EQ(file->GetRes(0), nullptr);
    // The failed search left slot 0 empty, and this one, which ignores case, fills it with B. A
    // slot number follows the order of loading, not the place in the file.
    EXPECT_EQ(file->LoadDialogs("b"), 0);
    EXPECT_EQ(file->GetRes(0)->name, "B");
}

TEST(ResourceScript, RenamesRefuseEmptyAndDuplicateNames)
{
    auto file = parse(dialogText("A", "\tLTEXT \"x\", l1, 1,1,1,1\n\tLTEXT \"y\", l2, 1,1,1,1\n") +
                      dialogText("B", ""));
    CQhRes &a = *file->GetRes(0);
    EXPECT_EQ(file->RenameRes(a, ""), NameCheck::Empty);
    // Names are compared without regard to case, so b clashes with B.
    EXPECT_EQ(file->RenameRes(a, "b"), NameCheck::Duplicate);
    // A name stands bare at the start of its DIALOG line, where a blank or a quote would break the
    // header.
    EXPECT_EQ(file->RenameRes(a, "Form 2"), NameCheck::NotIdentifier);
    EXPECT_EQ(file->RenameRes(a, "x\");y(\""), NameCheck::NotIdentifier);
    EXPECT_EQ(file->RenameRes(a, "NEW"), NameCheck::Ok);
    EXPECT_EQ(a.name, "NEW");
    EXPECT_NE(rewrite(*file).find("\nNEW DIALOG"), std::string::npos);
}

TEST(ResourceScript, SaveReplacesTheFileOnlyWhenItWasWritten)
{
    auto dir = scratchDir();
    auto path = (dir / "f.rc").string();
    writeFile(path, crlf(dialogText("A", "")));
    CQhResFile file(path);
    ASSERT_TRUE(file.Load());
    file.ParseForEditing();
    file.GetRes(0)->MarkChanged();
    EXPECT_TRUE(file.IsModified());
    // A failed save must change nothing: the file stays modified and stays tied to its old path,
    // not to the one that failed.
    EXPECT_FALSE(file.Save((dir / "missing" / "f.rc").string()));
    EXPECT_NE(file.lastError().find("missing/f.rc"), std::string::npos) << file.lastError();
    EXPECT_TRUE(file.IsModified());
    EXPECT_EQ(file.path(), path);
    // A folder that cannot be written to: the save fails, says why, and changes nothing.
    auto locked = dir / "locked";
    // Mode 0500, set below, allows the folder to be entered and listed, but nothing in it to be
    // created, replaced or removed.
    std::filesystem::create_directory(locked);
    writeFile(locked / "f.rc", "old");
    ::chmod(locked.c_str(), 0500);
    // The result is kept and checked only after the mode is restored, so the folder can be cleaned
    // up whatever the outcome.
    bool written = file.Save((locked / "f.rc").string());
    ::chmod(locked.c_str(), 0700);
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(written);
        EXPECT_NE(file.lastError().find("locked/f.rc"), std::string::npos) << file.lastError();
        EXPECT_EQ(readFile(locked / "f.rc"), "old");
        EXPECT_TRUE(file.IsModified());
    }
    ASSERT_TRUE(file.Save(path)) << file.lastError();
    EXPECT_FALSE(file.IsModified());
    EXPECT_EQ(readFile(path), file.Serialize());
    // directory_iterator does not enter subfolders, so this looks over the top level of the
    // scratch folder.
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        EXPECT_TRUE(entry.path().filename() == "f.rc" || entry.path().filename() == "locked")
            << entry.path(); // no temporary file is left behind
}

TEST(ResourceScript, FilesAreIndependentOfEachOther)
{
    // A host program's file next to the designer's: making, changing and destroying it leaves
    // the designer's file as it was.
    auto designerFile = parse(dialogText("A", ""));
    designerFile->SetCurrentRes(designerFile->GetRes(0));
    designerFile->GetRes(0)->MarkChanged();
    {
        // It has the same dialog name and is gone at the closing brace. If the current resource or
        // the changed mark were shared between files, the checks after the block would see it
        // overwritten or left dangling.
        auto runtime = parse(dialogText("A", ""));
        runtime->GetRes(0)->MarkChanged();
    }
    EXPECT_EQ(designerFile->GetCurrentRes(), designerFile->GetRes(0));
    EXPECT_TRUE(designerFile->IsModified());
}

