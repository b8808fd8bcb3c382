// Dialogs opened as forms of records and written back: every golden script survives the trip
// byte for byte, a moved control changes its own line only, and the records carry what the
// items say (styles, kind flags, fonts, fresh ids).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "DesignerTestSupport.h"
#include "designer/CQhResFile.h"
#include "designer/ScriptTables.h"
#include "designer/SymbolLabels.h"

using namespace designer;
using namespace designer_test;

namespace {

// A failed ASSERT leaves the lambda for that one resource, and the loop goes on with the next. No
// symbol labels are passed, so ids are chosen from the file alone.
void openEveryDialog(CQhResFile &file, const FormFontMetrics &metrics)
{
    file.ForEachRes([&](CQhRes &r) {
        if (r.kind == ResKind::Dialog) {
            ASSERT_TRUE(r.BuildEditorForm(metrics, {&file, nullptr})) << r.name;
        }
    });
}

// getline takes off the line feed but leaves a carriage return in the string, so a changed line
// ending shows up as a difference. A missing line feed at the very end does not.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The lines of b that differ from a, which must have as many lines.
std::vector<std::string> changedLines(const std::string &a, const std::string &b)
{
    auto la = linesOf(a), lb = linesOf(b);
    EXPECT_EQ(la.size(), lb.size());
    std::vector<std::string> out;
    for (size_t i = 0; i < std::min(la.size(), lb.size()); ++i)
        if (la[i] != lb[i])
            out.push_back(lb[i]);
    return out;
}

std::string formtoolDump(const std::filesystem::path &script)
{
    std::string out;
    // The tool's path is a macro that must be a string literal, as it is joined to its neighbours
    // here. The quotes keep blanks in the paths together for the shell.
    FILE *p = popen(("'" ORVEXWS_FORMTOOL "' dump '" + script.string() + "'").c_str(), "r");
    // If the pipe cannot be opened the dump is empty. The test that compares two dumps then finds
    // no changed line where it wants one, and fails.
    if (!p)
        return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    // The exit status is known once the pipe is closed. A tool that prints something and then
    // fails is caught here.
    EXPECT_EQ(pclose(p), 0);
    return out;
}

// Null is returned for a slot without a resource, for one whose form has not been opened, and for
// an unknown name. The pointer leads into the open form, so changes made through it are what Save
// writes.
ControlRec *control(CQhResFile &file, int slot, std::string_view name)
{
    CQhRes *res = file.GetRes(slot);
    return res && res->editor ? res->editor->form.Find(name) : nullptr;
}

} // namespace

TEST(EditorForm, GoldenScriptsComeBackByteForByteThroughTheirForms)
{
    const FixedMetrics metrics;
    int scripts = 0;
    for (const auto &entry : std::filesystem::directory_iterator(goldenDir())) {
        if (entry.path().extension() != ".rc")
            continue;
        ++scripts;
        const auto out = scratchDir() / entry.path().filename();
        // The golden script is copied first because Save writes over the file it was loaded from.
        // The original stays as it is for the comparison.
        std::filesystem::copy_file(entry.path(), out);
        CQhResFile file(out.string());
        ASSERT_TRUE(file.Load()) << out;
        file.ParseForEditing();
        openEveryDialog(file, metrics);
        // Nothing has marked the forms as modified, so the records are written back by hand. The
        // items then hold what came out of the records, and any loss on the way shows in the
        // bytes.
        file.ForEachRes([](CQhRes &r) {
            if (r.editor)
                r.WriteFormToItems();
        });
        ASSERT_TRUE(file.Save(out.string())) << file.lastError();
        EXPECT_EQ(readFile(out), readFile(entry.path())) << entry.path().filename();
    }
    // Without this an empty or wrong directory would pass, since the loop would have nothing to
    // compare.
    EXPECT_GE(scripts, 3);
}

TEST(EditorForm, MovingOneControlChangesOnlyItsLine)
{
    const auto dir = scratchDir();
    const auto before = dir / "before.rc", after = dir / "after.rc";
    std::filesystem::copy_file(goldenDir() / "forms.rc", before);
    CQhResFile file(before.string());
    ASSERT_TRUE(file.Load());
    file.ParseForEditing();
    openEveryDialog(file, FixedMetrics());
    CQhRes *main = file.GetRes(0);
    ControlRec *name = control(file, 0, "txtName");
    ASSERT_TRUE(name);
    // Both edges move by the same amount, so the control is moved and not resized: the script must
    // still say 200 for the width.
    name->rect.left += 4;
    name->rect.right += 4;
    // A record changed directly does not mark its form. The file learns of the change through this
    // flag, and saving clears it again.
    main->editor->modified = true;
    EXPECT_TRUE(file.IsModified());
    ASSERT_TRUE(file.Save(after.string()));
    EXPECT_FALSE(file.IsModified());

    // Arial's 6 x-units: the new left edge, 51 dialog units, is 76.5 pixels.
    auto lines = changedLines(readFile(before), readFile(after));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("\tEDITTEXT txtName, 77, 8, 200, 20,", 0), 0u) << lines[0];
    // The same comparison is made on the tool's dumps, so the saved script has to read back with
    // one control changed and no other difference.
    auto dumped = changedLines(formtoolDump(before), formtoolDump(after));
    ASSERT_EQ(dumped.size(), 1u);
    EXPECT_NE(dumped[0].find("name=\"txtName\" rect=77,8,200,20"), std::string::npos) << dumped[0];
}

TEST(EditorForm, RecordsTakeStylesFlagsAndUnitsFromTheItems)
{
    auto file = parse(readFile(goldenDir() / "forms.rc"));
    const FixedMetrics metrics;
    openEveryDialog(*file, metrics);
    FormEditState &main = *file->GetRes(0)->editor;
    EXPECT_EQ(main.faceName, "Arial");
    EXPECT_TRUE(main.fontMeasured);
    EXPECT_EQ(main.units, (BaseUnits{6, 13}));
    // The form converts with the system units, its controls with the form font's.
    // The form's rectangle too is in units of its font, so the surface shows it at its pixels.
    EXPECT_EQ(main.form.form.rect, PixelsToDialogUnits({10, 20, 330, 220}, {6, 13}));
    EXPECT_EQ(main.form.Find("lblName")->rect, PixelsToDialogUnits({8, 8, 68, 24}, {6, 13}));

    // The mask picks the bits a row is about, and the control's other style bits are left out of
    // the comparison.
    struct Case {
        const char *name;
        uint32_t styleMask, style;
    } cases[] = {
        {"lblC", 0xF, 0x1},                    // CTEXT: centred
        {"lblR", 0xF, 0x2},                    // RTEXT: right
        {"lblName", 0xF, 0x0},                 // LTEXT
        {"btnOk", 0x30F, 0x201},               // DEFPUSHBUTTON with PB_CRIGHT: default, BS_RIGHT only
        {"btnCancel", 0x30F, 0x100},           // PB_CLEFT
        {"txtName", 0x18FC, 0x88},             // ES_UPPERCASE and the default ES_AUTOHSCROLL
    };
    for (const auto &c : cases) {
        ControlRec *r = main.form.Find(c.name);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->style & c.styleMask, c.style) << c.name;
    }
    ControlRec *text = main.form.Find("txtName");
    EXPECT_TRUE(text->kindFlags & 0x400); // ES_CALCULATOR
    EXPECT_EQ(main.form.Find("imgPhoto")->extra.pictureFile, "photo.bmp");
    EXPECT_EQ(main.form.Find("btnOk")->extra.status, "Save it");
    // The icon index is compared with that of the item the record was made from, which is the last
    // but one in the dialog.
    EXPECT_EQ(main.form.Find("btnOk")->extra.iconIndex, file->GetRes(0)->Item(file->GetRes(0)->ItemCount() - 2)->iconIndex);

    // Ids: the form's first free one, the controls upward from it in list order.
    EXPECT_EQ(main.form.form.id, 1);
    for (size_t i = 0; i < main.form.controls.size(); ++i)
        EXPECT_EQ(main.form.controls[i].id, int32_t(i) + 2);
    // After opening, the last control in the list is the current one.
    EXPECT_EQ(main.form.Current(), &main.form.controls.back());
}

TEST(EditorForm, AFaceNotToBeHadKeepsTheFontAndMeasuresWithTheSystemUnits)
{
    auto file = parse(crlf("\nF DIALOG 0, 0, 100, 50\nSTYLE ds_modalframe | ws_popup\nCAPTION \"\"\n"
                           "FONT -12 \"Nowhere Sans\"\nBEGIN\n\tLTEXT \"A\", a, 7, 15, 14, 15\nEND\n"
                           "F EVENTS\nBEGIN\nEND"));
    openEveryDialog(*file, FixedMetrics());
    FormEditState &f = *file->GetRes(0)->editor;
    EXPECT_FALSE(f.fontMeasured);
    // The face cannot be measured, so units of 7 by 15 are used. The label at 7, 15 with size 14
    // by 15 then becomes 4, 8 and 8 by 8 in dialog units.
    EXPECT_EQ(f.units, (BaseUnits{7, 15}));
    EXPECT_EQ(f.form.Find("a")->rect, (Rect{4, 8, 12, 16}));
    // Four units to the right are 7 pixels, so the script must say 14 instead of 7. The font line
    // must stay although the face was not found, or saving on such a machine would lose it.
    f.form.Find("a")->rect = {8, 8, 16, 16};
    f.modified = true;
    const std::string saved = file->Serialize();
    EXPECT_NE(saved.find("FONT -12 \"Nowhere Sans\""), std::string::npos);
    EXPECT_NE(saved.find("LTEXT \"A\", a, 14, 15, 14, 15"), std::string::npos) << saved;
}

TEST(EditorForm, FreeIdsOfEveryKind)
{
    auto file = parse(crlf("\nForm_1 DIALOG 0, 0, 100, 50\nSTYLE ds_modalframe | ws_popup\nCAPTION \"\"\n"
                           "BEGIN\nEND\nForm_1 EVENTS\nBEGIN\nEND\n\nMENU \"Menu_1\"\nBEGIN\n"
                           "\tMENUITEM \"A\", 9\nEND"));
    SymbolLabels labels;
    labels.AddLabel("IDC_TAKEN", 3);
    const IdContext ids{file.get(), &labels};
    EXPECT_EQ(NextFreeId(IdKind::Form, nullptr, ids), 101); // a dialog is named Form_1
    EXPECT_EQ(NextFreeId(IdKind::Menu, nullptr, ids), 2);   // a menu is named Menu_1
    EXPECT_EQ(NextFreeId(IdKind::Other, nullptr, ids), 100);

    FormEditState state = NewForm(FixedMetrics(), ids, false);
    EXPECT_EQ(state.form.form.name, "Form_101");
    EXPECT_EQ(state.faceName, kNewFormFace);
    EXPECT_EQ(state.form.form.events[0].code, 0x42u);
    // The new control gets the next id after the form's 101 and is named from it. The reference
    // leads into the control list and is used before anything else is added.
    ControlRec &first = AddNewControl(state, ids, kCodePush, {10, 10, 50, 24});
    EXPECT_EQ(first.id, 102);
    EXPECT_EQ(first.name, "Push_102");
    // The search for a control's id starts just above the form's own. With the form at 1 the first
    // free id is 2, although the control already there has 102.
    state.form.form.id = 1;
    EXPECT_EQ(NextFreeId(IdKind::Control, &state, ids), 2);
    state.form.controls.back().id = 2;
    EXPECT_EQ(NextFreeId(IdKind::Control, &state, ids), 4);     // 2 is a control's, 3 a label's
    EXPECT_EQ(NextFreeId(IdKind::Control, &state, ids, 4), 5);  // and 4 is to be avoided
    // This kind does not avoid the ids of controls: 2 is returned although a control has it.
    EXPECT_EQ(NextFreeId(IdKind::Other, &state, ids), 2);
}

TEST(EditorForm, NewDialogAndMenuAreSavedAndReadBack)
{
    CQhResFile file("");
    const IdContext ids{&file, nullptr};
    CQhRes *dialog = file.NewDialogRes(false);
    ASSERT_TRUE(dialog);
    // NewDialogRes makes the empty resource and this call gives it its form. It has to come before
    // AddNewControl, which dereferences the editor.
    dialog->NewDialog(FixedMetrics(), ids, false);
    AddNewControl(*dialog->editor, ids, kCodeLabel, {10, 10, 30, 22});
    CQhRes *menu = file.NewMenuRes();
    menu->AddNewMenuEmpty(ids);
    EXPECT_EQ(menu->name, "Menu_1");

    // The trip goes through text in memory, so the names and events checked below come from the
    // script and not from the objects just made.
    auto back = parse(file.Serialize());
    CQhRes *read = back->GetRes(0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Form_1");
    ASSERT_EQ(read->ItemCount(), 2u);
    // The dialog took id 1, so its first control is number 2. The label is at index 1 of the two
    // items.
    EXPECT_EQ(read->Item(1)->name, "Label_2");
    EXPECT_EQ(read->Item(1)->caption, "Label");
    EXPECT_EQ(read->Form()->events[0].handler, kNewFormTerminateHandler);
    EXPECT_EQ(read->faceName.value_or(""), kNewFormFace);
    ASSERT_TRUE(back->GetRes(1));
    EXPECT_EQ(back->GetRes(1)->name, "Menu_1");
}
