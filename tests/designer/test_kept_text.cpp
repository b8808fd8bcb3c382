// Saving a hand-written script: an untouched one comes back byte for byte, an edit changes the
// lines it touches and no other, and the lines the designer reads but does not show (controls
// of classes it does not know, a tree, notes) are written back in their place.
#include <gtest/gtest.h>

#include <sstream>

#include "DesignerTestSupport.h"
#include "designer/CQhResFile.h"
#include "designer/FormCommands.h"
#include "designer/ImageLists.h"

using namespace designer;
using namespace designer_test;

namespace {

// Written by hand: statements out of the writer's order, a continued control line, blank
// lines, notes, two controls the designer has no picture of, a DEFINE in its own spacing.
const std::string kOrders =
    "// Orders, kept by hand\n"
    "ORDERS DIALOG 10, 10, 300, 200\n"
    "CAPTION \"Orders\"\n"
    "STYLE DS_MODALFRAME | WS_POPUP\n"
    "BEGIN\n"
    "    LTEXT \"Name:\", lblName, 8, 8, 60, 16\n"
    "    CONTROL \"\", Tree_5, \"SysTreeView32\", TVS_HASLINES | WS_BORDER, 8, 30, 120, 100\n"
    "\n"
    "    PUSHBUTTON \"OK\", btnOk,\n"
    "               200, 160, 80, 24, \"Saves the order\"\n"
    "    CONTROL \"x\", Odd_6, \"SomeClass\", WS_CHILD, 140, 30, 50, 20\n"
    "    // the name is checked by the host\n"
    "    EDITTEXT txtName, 70, 8, 200, 20, 0, \"\", \"\"\n"
    "END\n"
    "\n"
    "DEFINE IDM_OPEN 100\n"
    "\n"
    "MENU \"Main\"\n"
    "BEGIN\n"
    "  MENUITEM \"Open\", IDM_OPEN\n"
    "END\n";

std::string withCrLf(std::string text, bool finalLineEnd)
{
    text = crlf(text);
    if (!finalLineEnd)
        text.resize(text.size() - 2);
    return text;
}

void openEveryDialog(CQhResFile &file)
{
    const FixedMetrics metrics;
    file.ForEachRes([&](CQhRes &r) {
        if (r.kind == ResKind::Dialog) {
            ASSERT_TRUE(r.BuildEditorForm(metrics, {&file, nullptr})) << r.name;
        }
    });
}

std::vector<std::string> physicalLines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

ControlRec &control(CQhResFile &file, std::string_view name)
{
    ControlRec *c = file.GetRes(0)->editor->form.Find(name);
    EXPECT_TRUE(c) << name;
    static ControlRec none;
    return c ? *c : none;
}

std::string formtool(const std::string &command, const std::filesystem::path &script)
{
    return runCommand("'" ORVEXWS_FORMTOOL "' " + command + " '" + script.string() + "'").output;
}

} // namespace

TEST(KeptText, UntouchedAndRewrittenSavesGiveTheScriptsOwnBytes)
{
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"LF lines", kOrders},
        {"CR LF lines, no final line end", withCrLf(kOrders, false)},
        {"CR LF lines", withCrLf(kOrders, true)},
        {"blank lines at the end", kOrders + "\n\n   \n"},
        {"a line still continued at the end", kOrders + "PUSHBUTTON \"x\",\n"},
    };
    for (const auto &c : cases) {
        auto file = parse(c.text);
        EXPECT_EQ(file->Serialize(), c.text) << c.what << ": untouched";
        file->ForEachRes([](CQhRes &r) { r.MarkChanged(); });
        EXPECT_EQ(file->Serialize(), c.text) << c.what << ": every resource written from its model";
        openEveryDialog(*file);
        file->ForEachRes([](CQhRes &r) {
            if (r.editor)
                r.editor->modified = true;
        });
        EXPECT_EQ(file->Serialize(), c.text) << c.what << ": every dialog written from its form";
    }
}

TEST(KeptText, BlocksThatOverlapOrRunOutAreWrittenAsTheWriterGivesThemOnceChanged)
{
    // Their lines read as two things at once: kept beside new lines, they could come to read
    // as something else.
    const struct {
        const char *what, *text, *written;
    } cases[] = {
        {"an events block starting among the header statements",
         "D DIALOG 0, 0, 10, 10\nD EVENTS\nBEGIN\n  LTEXT \"a\", a, 1, 1, 1, 1\nEND\n",
         "\r\nD DIALOG 0, 0, 10, 10\r\nBEGIN\r\n\tLTEXT \"a\", a, 1, 1, 1, 1\r\nEND\r\nD EVENTS\r\nBEGIN\r\nEND"},
        {"an events block from inside a dialog to past its end",
         "D DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", a, 1, 1, 1, 1\n  D EVENTS\nEND\nnote\nBEGIN\n"
         "  a, wEVENT_Click, OnA;\nEND\n",
         "\r\nD DIALOG 0, 0, 10, 10\r\nBEGIN\r\n\tLTEXT \"a\", a, 1, 1, 1, 1\r\n  D EVENTS\r\nEND\r\n"
         "D EVENTS\r\nBEGIN\r\n\ta, wEVENT_Click, OnA;\r\nEND"},
        {"a dialog without END", "D DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", a, 1, 1, 1, 1\n",
         "\r\nD DIALOG 0, 0, 10, 10\r\nBEGIN\r\n\tLTEXT \"a\", a, 1, 1, 1, 1\r\nEND"},
    };
    for (const auto &c : cases) {
        auto file = parse(c.text);
        EXPECT_EQ(file->Serialize(), c.text) << c.what << ": untouched";
        file->ForEachRes([](CQhRes &r) { r.MarkChanged(); });
        EXPECT_EQ(file->Serialize(), c.written) << c.what;
    }
}

TEST(KeptText, NudgingOneControlChangesItsLineOnly)
{
    const struct {
        const char *control;
        const char *line; // how the line it is written as after the move begins
    } cases[] = {
        {"lblName", "\tLTEXT \"Name:\", lblName, "},
        {"txtName", "\tEDITTEXT txtName, "},
        {"btnOk", "\tPUSHBUTTON \"OK\" ,btnOk, "}, // a continued line becomes one
    };
    for (const auto &c : cases) {
        auto file = parse(kOrders);
        openEveryDialog(*file);
        ControlRec &moved = control(*file, c.control);
        moved.rect = {moved.rect.left + 4, moved.rect.top + 4, moved.rect.right + 4, moved.rect.bottom + 4};
        file->GetRes(0)->editor->modified = true;
        const auto before = physicalLines(kOrders), after = physicalLines(file->Serialize());
        // The lines before and after the control's are the script's own.
        size_t head = 0, tail = 0;
        while (head < std::min(before.size(), after.size()) && before[head] == after[head])
            ++head;
        while (tail < std::min(before.size(), after.size()) - head &&
               before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
        ASSERT_EQ(after.size(), head + tail + 1) << c.control;
        EXPECT_EQ(after[head].rfind(c.line, 0), 0u) << after[head];
        EXPECT_EQ(before.size() - head - tail, std::string_view(c.control) == "btnOk" ? 2u : 1u);
    }
}

TEST(KeptText, UndoingADeleteGivesTheScriptsOwnBytes)
{
    // The button has a status text, continues its line and holds a handler; the undone delete
    // must bring all of it back where it stood.
    const std::string script = kOrders + "\nORDERS EVENTS\nBEGIN\n\tbtnOk, wEVENT_Click, SaveOrder;\nEND\n";
    auto file = parse(script);
    openEveryDialog(*file);
    CQhRes &res = *file->GetRes(0);
    res.editor->form.Select(control(*file, "btnOk"));
    ASSERT_TRUE(res.undo.Execute(std::make_unique<DeleteCommand>(*res.editing, kCmdDelete)));
    ASSERT_EQ(res.editor->form.Find("btnOk"), nullptr);
    ASSERT_TRUE(res.undo.Undo());
    EXPECT_EQ(file->Serialize(), script);
}

TEST(KeptText, AnEditAddsNoEmptyEventsBlock)
{
    auto file = parse(kOrders);
    openEveryDialog(*file);
    file->GetRes(0)->editor->modified = true;
    EXPECT_EQ(file->Serialize().find("EVENTS"), std::string::npos);
    // Once a control has a handler the block is written, in its place after the dialog.
    control(*file, "btnOk").events[0] = {0x21, "SaveOrder"};
    const std::string saved = file->Serialize();
    EXPECT_NE(saved.find("END\nORDERS EVENTS\nBEGIN\n\tbtnOk, wEVENT_Click, SaveOrder;\nEND\n\nDEFINE"), std::string::npos)
        << saved;
    auto back = parse(saved);
    ASSERT_EQ(back->GetRes(0)->Item(2)->name, "btnOk");
    EXPECT_EQ(back->GetRes(0)->Item(2)->events[0].handler, "SaveOrder");
}

TEST(KeptText, LinesTheDesignerDoesNotShowStayInTheirPlace)
{
    auto file = parse(kOrders);
    EXPECT_EQ(file->GetRes(0)->keptLines, (std::vector<int>{6, 8, 9})); // tree, odd class, note
    openEveryDialog(*file);
    // Deleting the text box and adding a label: the kept lines stay where they were.
    auto &controls = file->GetRes(0)->editor->form.controls;
    controls.erase(std::find_if(controls.begin(), controls.end(), [](const ControlRec &c) { return c.name == "txtName"; }));
    ControlRec label = controls.front();
    label.name = "lblNew";
    label.origin.reset();
    controls.push_back(label);
    file->GetRes(0)->editor->modified = true;
    const std::string saved = file->Serialize();
    // The script's lines from the label to the text box's, then the new label.
    const size_t from = kOrders.find("    LTEXT"), to = kOrders.find("    EDITTEXT");
    const std::string expected = kOrders.substr(from, to - from) + "\tLTEXT \"Name:\", lblNew, ";
    const size_t at = saved.find(expected);
    ASSERT_NE(at, std::string::npos) << saved;
    EXPECT_EQ(saved.find('\n', at + expected.size()), saved.find("\nEND\n", at)) << saved;
    EXPECT_EQ(saved.find("txtName"), std::string::npos);
}

TEST(KeptText, NoControlTakesTheNameOrTheDefaultIdOfAKeptLine)
{
    // Two items of one name would both reach the host, and the events line would name both.
    const std::string script = "F DIALOG 0, 0, 200, 100\nBEGIN\n"
                               "  PUSHBUTTON \"Go\", btnGo, 1, 1, 40, 12\n"
                               "  CONTROL \"\", Tree_5, \"SysTreeView32\", TVS_HASLINES, 1, 20, 50, 50\n"
                               "  SCROLLBAR Label_3, 60, 1, 10, 50\n"
                               "  // Note_4 is no item\n"
                               "END\n";
    auto file = parse(script);
    openEveryDialog(*file);
    CQhRes &res = *file->GetRes(0);
    ControlRec &button = control(*file, "btnGo");
    const struct {
        ControlRec *item;
        const char *name;
        NameCheck check;
    } renames[] = {
        {&button, "Tree_5", NameCheck::Duplicate},
        {&button, "Label_3", NameCheck::Duplicate},
        {&res.editor->form.form, "Tree_5", NameCheck::Duplicate},
        {&button, "Note_4", NameCheck::Ok},
    };
    for (const auto &c : renames) {
        EXPECT_EQ(res.CheckRecordName(*c.item, c.name), c.check) << c.name;
        if (c.check != NameCheck::Ok) {
            EXPECT_EQ(res.RenameRecord(*c.item, c.name), c.check) << c.name;
        }
    }
    // Nor may an image list take one.
    const IdContext ids{file.get(), nullptr};
    ImageListEditor lists(*res.editor, ids, 0, -1);
    EXPECT_EQ(lists.AddList(lists.ProposeNewList(), "Tree_5"), NameCheck::Duplicate);
    EXPECT_EQ(lists.AddList(lists.ProposeNewList(), "Label_3"), NameCheck::Duplicate);
    // A new label's default would be Label_3, a new tree's Tree_5.
    const ControlRec label = AddNewControl(*res.editor, ids, kCodeLabel, {1, 80, 20, 90});
    const ControlRec tree = AddNewControl(*res.editor, ids, kCodeTree, {30, 80, 50, 90});
    EXPECT_NE(label.id, 3);
    EXPECT_NE(label.name, "Label_3");
    EXPECT_NE(tree.id, 5);
    EXPECT_NE(tree.name, "Tree_5");
    res.editor->modified = true;
    const std::string saved = file->Serialize();
    EXPECT_EQ(saved.find("Label_3"), saved.rfind("Label_3")) << saved;
    EXPECT_EQ(saved.find("Tree_5"), saved.rfind("Tree_5")) << saved;
}

TEST(KeptText, ARemovedDialogTakesItsLinesAndANewOneGoesAfterTheDialogs)
{
    auto file = parse("// two forms\n" + kOrders.substr(kOrders.find('\n') + 1, kOrders.find("DEFINE") - kOrders.find('\n') - 1) +
                      "B DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL \"\", t, \"SysTreeView32\", 0, 1, 1, 1, 1\nEND\n" +
                      kOrders.substr(kOrders.find("DEFINE")));
    ASSERT_TRUE(file->GetRes(1));
    file->RemoveRes(file->GetRes(1), true);
    CQhRes *added = file->NewDialogRes(false);
    ASSERT_TRUE(added);
    added->NewDialog(FixedMetrics(), {file.get(), nullptr}, false);
    const std::string saved = file->Serialize();
    EXPECT_EQ(saved.find("B DIALOG"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\"\", t,"), std::string::npos) << saved;
    const size_t orders = saved.find("ORDERS DIALOG"), fresh = saved.find(added->name + " DIALOG"),
                 define = saved.find("DEFINE IDM_OPEN 100\n");
    ASSERT_NE(fresh, std::string::npos) << saved;
    EXPECT_EQ(saved.rfind("// two forms\n", 0), 0u);
    EXPECT_LT(orders, fresh);
    EXPECT_LT(fresh, define);
    // What was not removed keeps its bytes, the new dialog's lines end as the script's do.
    EXPECT_EQ(saved.find('\r'), std::string::npos);
    EXPECT_NE(saved.find(kOrders.substr(kOrders.find("DEFINE"))), std::string::npos);
}

TEST(KeptText, FormtoolListsAndNamesTheLinesItKeeps)
{
    const auto dir = scratchDir();
    const auto script = dir / "orders.rc";
    writeFile(script, kOrders);
    const std::string dump = formtool("dump", script);
    EXPECT_NE(dump.find("  kept line 7, not shown: CONTROL \"\", Tree_5, \"SysTreeView32\","), std::string::npos) << dump;
    EXPECT_NE(dump.find("  kept line 9, not shown: CONTROL \"x\", Odd_6, \"SomeClass\","), std::string::npos) << dump;
    const std::string check = formtool("check", script);
    EXPECT_NE(check.find("line 7 of dialog \"ORDERS\" is kept as written, the designer does not show it: CONTROL \"\", Tree_5"),
              std::string::npos)
        << check;
    EXPECT_NE(check.find("line 9 of dialog \"ORDERS\" is kept as written"), std::string::npos) << check;
    // formtool resave writes the bytes it read.
    const auto copy = dir / "copy.rc";
    runCommand("'" ORVEXWS_FORMTOOL "' resave --rewrite '" + script.string() + "' '" + copy.string() + "'");
    EXPECT_EQ(readFile(copy), kOrders);
}

TEST(KeptText, ANewEventsBlockFollowsItsDialog)
{
    const std::string two = "A DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", a, 1, 1, 1, 1\nEND\n"
                            "B DIALOG 0, 0, 10, 10\nBEGIN\nEND\n";
    auto file = parse(two);
    openEveryDialog(*file);
    control(*file, "a").events[0] = {0x21, "OnA"};
    file->GetRes(0)->editor->modified = true;
    EXPECT_EQ(file->Serialize(), "A DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", a, 1, 1, 1, 1\nEND\n"
                                 "A EVENTS\nBEGIN\n\ta, wEVENT_Click, OnA;\nEND\n"
                                 "B DIALOG 0, 0, 10, 10\nBEGIN\nEND\n");
}

TEST(KeptText, AMenuEditChangesTheEditedItemsLineOnly)
{
    const std::string menu = "MENU \"Main\"\nBEGIN\n  POPUP \"File\"\n  BEGIN\n    MENUITEM \"Open\",100 , CTRL+O\n"
                             "    // opens a file\n    MENUITEM \"Quit\",  101\n  END\nEND\n";
    auto file = parse(menu);
    CQhRes *res = file->GetRes(0);
    ASSERT_TRUE(res && res->menu);
    ASSERT_EQ(res->menu->items.size(), 3u);
    res->menu->items[2].text = "Exit";
    res->MarkChanged();
    std::string expected = menu;
    expected.replace(expected.find("    MENUITEM \"Quit\",  101"), 25, "\t\tMENUITEM \"Exit\", 101");
    EXPECT_EQ(file->Serialize(), expected);
    // A new item comes in its place among the read ones.
    ListItem added = res->menu->items[1];
    added.text = "Save";
    added.id = 102;
    added.flags = 0;
    res->menu->items.insert(res->menu->items.begin() + 2, added);
    expected.replace(expected.find("\t\tMENUITEM \"Exit\""), 0, "\t\tMENUITEM \"Save\", 102\n");
    EXPECT_EQ(file->Serialize(), expected);
}
