// The property pane's model without widgets: which properties a kind shows and what they read,
// values applied through PropertyCommand on the dialog's undo list and what the saved script
// then holds, renames of items and of the form, cell units, the banner, and the image lists
// edited on copies.
#include <gtest/gtest.h>

#include <sstream>

#include "DesignerTestSupport.h"
#include "designer/ImageLists.h"
#include "designer/ResourceCommands.h"
#include "designer/ItemProperties.h"
#include "designer/ScriptTables.h"

using namespace designer;
using namespace designer_test;

namespace {

// Holds a parsed script with one dialog open in the editor. Tests read a row through value() or
// find(), change it through set(), which goes by way of the dialog's undo list, and look at the
// outcome in the records or in saved(). An item is named anew on each call, so after a rename the
// new name must be used.
struct OpenScript {
    // Owns the resources. res points into it and is good only as long as the file lives.
    std::unique_ptr<CQhResFile> file;
    CQhRes *res = nullptr;

    explicit OpenScript(const std::string &text, int slot = 0) : file(parse(text))
    {
        res = file->GetRes(slot);
        // EXPECT is used because the ASSERT macros return from the function and do not compile in
        // a constructor.
        EXPECT_TRUE(res && res->BuildEditorForm(FixedMetrics(), {file.get(), nullptr}));
        file->SetCurrentRes(res);
    }
    // Finds the form record by its own name as well as the controls. The reference points into the
    // form, so adding controls to its list can invalidate it.
    ControlRec &item(std::string_view name)
    {
        ControlRec *r = res->editor->form.Find(name);
        EXPECT_TRUE(r) << name;
        return *r;
    }
    // The change as the pane makes it: a command on the dialog's undo list.
    bool set(std::string_view name, std::string_view property, const std::string &value)
    {
        const ItemProperty *shown = find(name, property);
        if (!shown)
            return false;
        // The command gets names and texts, not a record pointer, so undo and redo can look the
        // item up again. The value shown now goes along as the old one.
        return res->undo.Execute(std::make_unique<PropertyCommand>(
            *res->editing, std::string(name), std::string(property), value, shown->value,
            [this](DesignForm &, ControlRec &target, const std::string &p, const std::string &v) {
                // The lambda stays on the undo list and holds this, so an OpenScript must not be
                // copied or moved once set() has run. The tests expect a value refused here to
                // come back as false from set().
                return ApplyItemProperty(*res, target, p, v);
            }));
    }
    // Describes the item afresh on each call and returns a pointer into groups. The next find(),
    // value() or set() replaces groups, so use the result before calling any of them.
    const ItemProperty *find(std::string_view name, std::string_view property)
    {
        groups = DescribeItem(*res, item(name));
        for (const auto &g : groups)
            for (const auto &p : g.properties)
                if (p.name() == property)
                    return &p;
        return nullptr;
    }
    std::string value(std::string_view name, std::string_view property)
    {
        const ItemProperty *p = find(name, property);
        return p ? p->value : "<none>";
    }
    std::string saved() { return file->Serialize(); }

    // The last description made by find(), kept here so that the pointer it returns outlives the
    // call.
    std::vector<PropertyGroup> groups;
};

// Gives the first line that holds the needle, or an empty string. Lines are split at the line feed
// only, so a line of a CR LF script keeps its carriage return, which the expected texts must then
// include.
std::string lineWith(const std::string &script, std::string_view needle)
{
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos)
            return line;
    return {};
}

// Flattens the rows in the order they are shown. Group names are left out.
std::vector<std::string> names(const std::vector<PropertyGroup> &groups)
{
    std::vector<std::string> out;
    for (const auto &g : groups)
        for (const auto &p : g.properties)
            out.emplace_back(p.name());
    return out;
}

// For push buttons both side bits together (0x300) mean Center, and neither means that no
// alignment is set.
constexpr uint32_t kSsRight = 0x2, kBsLeft = 0x100, kBsRight = 0x200;

} // namespace

TEST(Properties, DescriptorsAreFoundByTheirShownNameTheLaterOfTwoWinning)
{
    ASSERT_TRUE(FindDescriptor("Handle ID"));
    EXPECT_EQ(FindDescriptor("Handle ID")->number, kPropName);
    EXPECT_EQ(FindDescriptor("Width")->description, DescriptorOf(kPropWidth).description);
    EXPECT_FALSE(FindDescriptor("No such property"));
    // Every shown property of every kind has a name of its own.
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    for (const ControlRec *r : {&s.res->editor->form.form, &s.item("btnOk"), &s.item("dtBorn"), &s.item("txtName")})
        for (const auto &n : names(DescribeItem(*s.res, *r)))
            EXPECT_EQ(FindDescriptor(n)->name, n) << n;
}

TEST(Properties, EachKindShowsItsOwnProperties)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    const auto label = names(DescribeItem(*s.res, s.item("lblName")));
    // Compares the whole list, so the order counts, and a new row for labels breaks this line. For
    // the form below only the presence of rows is checked.
    EXPECT_EQ(label, (std::vector<std::string>{"Alignment", "Caption", "Status Text", "Disabled", "Visible", "Handle ID"}));
    const auto form = names(DescribeItem(*s.res, s.res->editor->form.form));
    for (const char *n : {"Caption", "Maximize Box", "Minimize Box", "Font", "Banner", "Title", "Banner Style",
                          "Image List", "Handle ID", "Centered", "Left", "Top", "Width", "Height"})
        EXPECT_NE(std::find(form.begin(), form.end(), n), form.end()) << n;
    const auto text = names(DescribeItem(*s.res, s.item("txtName")));
    EXPECT_EQ(std::count(text.begin(), text.end(), "Caption"), 0);
    EXPECT_NE(std::find(text.begin(), text.end(), "Want Return"), text.end());
    // The groups of the position and the size rows cannot be chosen themselves.
    const auto groups = DescribeItem(*s.res, s.res->editor->form.form);
    EXPECT_EQ(groups.back().name(), "Size");
    EXPECT_FALSE(groups.back().enabled);
}

TEST(Properties, LabelAlignmentChangesTheRecordAndTheScriptAndUndoBringsItBack)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    EXPECT_EQ(s.value("lblName", "Alignment"), "Left");
    EXPECT_EQ(s.value("lblR", "Alignment"), "Right");
    EXPECT_EQ(s.value("lblC", "Alignment"), "Center");
    ASSERT_TRUE(s.set("lblName", "Alignment", "Right"));
    EXPECT_TRUE(s.item("lblName").style & kSsRight);
    // A label's alignment is written as its keyword, so the style change turns LTEXT into RTEXT
    // and leaves the rest of the line alone.
    EXPECT_EQ(lineWith(s.saved(), "lblName"), "\tRTEXT \"Name:\", lblName, 8, 8, 60, 16\r");
    ASSERT_TRUE(s.res->undo.Undo());
    EXPECT_EQ(s.value("lblName", "Alignment"), "Left");
    // Set by hand so that the save writes the dialog from its form, whatever the undo did to the
    // flag. An unmodified dialog would give back the script's own line and prove nothing about the
    // record.
    s.res->editor->modified = true;
    EXPECT_EQ(lineWith(s.saved(), "lblName"), "\tLTEXT \"Name:\", lblName, 8, 8, 60, 16\r");
    // A value that is not in the list is refused.
    EXPECT_FALSE(s.set("lblName", "Alignment", "Justified"));
}

TEST(Properties, PushButtonAlignmentReadsBothSideBits)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    EXPECT_EQ(s.value("btnOk", "Alignment"), "Right");
    EXPECT_EQ(s.value("btnCancel", "Alignment"), "Left");
    // With both bits cleared the row shows an empty text instead of falling back to Left, and a
    // choice can still be made from there.
    s.item("btnOk").style &= ~(kBsLeft | kBsRight);
    EXPECT_EQ(s.value("btnOk", "Alignment"), "");
    ASSERT_TRUE(s.set("btnOk", "Alignment", "Center"));
    EXPECT_EQ(s.item("btnOk").style & (kBsLeft | kBsRight), kBsLeft | kBsRight);
    EXPECT_EQ(s.value("btnOk", "Alignment"), "Center");
}

TEST(Properties, DateTimeFormatShowsTheCombinedNameAndAChoiceKeepsOnlyItsBits)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    ControlRec &dt = s.item("dtBorn");
    EXPECT_EQ(s.value("dtBorn", "Format"), "Date");
    // Sets the bits of all three formats at once, which the pane must show under one combined
    // name.
    dt.kindFlags |= 0x202 | 0x404 | 0x2020;
    EXPECT_EQ(s.value("dtBorn", "Format"), "Date+Time24h");
    ASSERT_TRUE(s.set("dtBorn", "Format", "Time"));
    // The mask looks at the format bits only. Choosing Time clears 0x202 and 0x2020 and keeps
    // 0x404, while the calendar's 0x1010 lies outside the mask and must survive, as the next line
    // checks.
    EXPECT_EQ(dt.kindFlags & (0x202 | 0x404 | 0x2020), 0x404u);
    EXPECT_EQ(s.value("dtBorn", "Drop Calendar"), "Yes");
    ASSERT_TRUE(s.set("dtBorn", "Drop Calendar", "No"));
    EXPECT_EQ(dt.kindFlags & 0x1010, 0u);
    EXPECT_NE(lineWith(s.saved(), "dtBorn").find("DTS_TIME|DTS_CHECKED"), std::string::npos) << lineWith(s.saved(), "dtBorn");
}

TEST(Properties, TextBoxOptionsGoIntoTheStyleAndTheScriptsFlags)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    EXPECT_EQ(s.value("txtName", "Upper Case"), "Yes");
    EXPECT_EQ(s.value("txtName", "Read Only"), "No");
    ASSERT_TRUE(s.set("txtName", "Read Only", "Yes"));
    ASSERT_TRUE(s.set("txtName", "Upper Case", "No"));
    EXPECT_TRUE(s.item("txtName").style & 0x800);
    EXPECT_FALSE(s.item("txtName").style & 0x8);
    const std::string line = lineWith(s.saved(), "txtName");
    EXPECT_NE(line.find("ES_READONLY"), std::string::npos) << line;
    EXPECT_EQ(line.find("ES_UPPERCASE"), std::string::npos) << line;
    // A flag that neither change touched has to come through the rewritten line.
    EXPECT_NE(line.find("ES_CALCULATOR"), std::string::npos) << line;
    // Read-only rows take no value.
    EXPECT_FALSE(s.set("txtName", "Disabled", "Yes"));
}

TEST(Properties, RenamingTheFormRenamesTheResourceAndUndoRenamesItBack)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    ASSERT_TRUE(s.set("MAIN", "Handle ID", "Customer"));
    // A rename has to reach the resource, the form's record and the form's current selection
    // together. Later lookups go by name and would fail if one of them kept the old one.
    EXPECT_EQ(s.res->name, "Customer");
    EXPECT_EQ(s.res->editor->form.form.name, "Customer");
    EXPECT_EQ(s.res->editor->form.current, "Customer");
    EXPECT_NE(s.saved().find("Customer DIALOG"), std::string::npos);
    // A later command still finds the form under its new name, and undo goes back through both.
    ASSERT_TRUE(s.set("Customer", "Caption", "Clients"));
    // The caption is undone first, while the form is still called Customer, then the rename
    // itself. The single Redo below therefore repeats the rename and not the caption.
    ASSERT_TRUE(s.res->undo.Undo());
    ASSERT_TRUE(s.res->undo.Undo());
    EXPECT_EQ(s.res->name, "MAIN");
    EXPECT_EQ(s.res->editor->form.form.name, "MAIN");
    ASSERT_TRUE(s.res->undo.Redo());
    EXPECT_EQ(s.res->name, "Customer");
}

TEST(Properties, NamesThatAreTakenOrNoIdentifiersAreRefusedWithAReason)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    const ControlRec &form = s.res->editor->form.form;
    // A form's name must differ from those of the other resources, without regard to case, and
    // from its own controls' names. A control's name must differ from the other controls' and from
    // the form's.
    struct Case {
        const ControlRec *item;
        std::string name;
        NameCheck check;
    } cases[] = {
        {&form, "CELLS", NameCheck::Duplicate},   {&form, "cells", NameCheck::Duplicate},
        {&form, "lblName", NameCheck::Duplicate}, {&s.item("lblName"), "txtName", NameCheck::Duplicate},
        {&s.item("lblName"), "MAIN", NameCheck::Duplicate}, {&s.item("lblName"), "2nd", NameCheck::NotIdentifier},
        {&s.item("lblName"), "a b", NameCheck::NotIdentifier}, {&s.item("lblName"), "", NameCheck::Empty},
        {&s.item("lblName"), "lblFirst", NameCheck::Ok},
    };
    for (const auto &c : cases) {
        // CheckRecordName only answers and renames nothing, so all rows can share one open script,
        // the accepted lblFirst included.
        EXPECT_EQ(s.res->CheckRecordName(*c.item, c.name), c.check) << c.name;
        if (c.check != NameCheck::Ok) {
            EXPECT_NE(NameRefusal(c.check, c.name), "") << c.name;
        }
    }
    EXPECT_NE(NameRefusal(NameCheck::Duplicate, "CELLS").find("\"CELLS\""), std::string::npos);
    EXPECT_FALSE(s.set("lblName", "Handle ID", "txtName"));
    EXPECT_EQ(s.item("lblName").name, "lblName");
}

TEST(Properties, RenamingAControlReachesTheNamesTheUndoListKeeps)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    ASSERT_TRUE(s.set("lblName", "Caption", "First:"));
    // The caption command already on the list finds its control by name. Undoing the rename gives
    // the control its old name back, so the kept name has to follow in both directions for the
    // second Undo to find it.
    ASSERT_TRUE(s.set("lblName", "Handle ID", "lblFirst"));
    EXPECT_EQ(s.item("lblFirst").text, "First:");
    // Both steps undo on the renamed control.
    ASSERT_TRUE(s.res->undo.Undo());
    ASSERT_TRUE(s.res->undo.Undo());
    EXPECT_EQ(s.item("lblName").text, "Name:");
}

TEST(Properties, CellModeShowsAndSetsTheFormsPlaceAndSizeInCells)
{
    // Slot 1 is the dialog CELLS, the one in cell mode.
    OpenScript s(readFile(goldenDir() / "forms.rc"), 1);
    ASSERT_TRUE(s.res->cellMode);
    const FormEditState &state = *s.res->editor;
    const ControlRec &form = state.form.form;
    const Rect px = state.ToPixels(form.rect);
    // A cell is 8 by 16 pixels, and each edge is divided before subtracting. With edges at 12 and
    // 27 the width is 3 - 1 = 2 cells, while dividing the difference, 15 / 8, would give 1.
    EXPECT_EQ(s.value("CELLS", "Width"), std::to_string(px.right / 8 - px.left / 8));
    EXPECT_EQ(s.value("CELLS", "Height"), std::to_string(px.bottom / 16 - px.top / 16));
    // Each width is turned into the form's own units and back, and rounding on the way must not
    // lose or add a cell, for odd counts as well as even ones.
    for (int width : {20, 21, 33}) {
        ASSERT_TRUE(s.set("CELLS", "Width", std::to_string(width)));
        EXPECT_EQ(s.value("CELLS", "Width"), std::to_string(width));
    }
    ASSERT_TRUE(s.set("CELLS", "Left", "3"));
    EXPECT_EQ(s.value("CELLS", "Left"), "3");
    // Moving the left edge takes the right edge along, so the width set last stays.
    EXPECT_EQ(s.value("CELLS", "Width"), "33");
    ASSERT_TRUE(s.set("CELLS", "Height", "7"));
    EXPECT_EQ(s.value("CELLS", "Height"), "7");
    EXPECT_FALSE(s.set("CELLS", "Width", "1001"));
    EXPECT_FALSE(s.set("CELLS", "Width", "-4"));
}

TEST(Properties, BannerFieldsEditedInThePaneChangeOnlyThemInTheBannerLine)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    // Taken from the script itself, so the comparison below covers the whole line, including the
    // fields that no step here edits.
    const std::string before = lineWith(readFile(goldenDir() / "forms.rc"), "BANNER");
    EXPECT_EQ(s.value("MAIN", "Banner"), "Yes");
    EXPECT_EQ(s.value("MAIN", "Title"), "Customers");
    EXPECT_EQ(s.value("MAIN", "Banner Position"), "Top");
    EXPECT_EQ(s.value("MAIN", "Text Position"), "Left");
    EXPECT_EQ(s.value("MAIN", "Second Colour"), "#302010");
    EXPECT_EQ(s.value("MAIN", "Banner Icon"), "ICN_USER");
    ASSERT_TRUE(s.set("MAIN", "Title", "Clients"));
    ASSERT_TRUE(s.set("MAIN", "Banner Style", "Flat"));
    ASSERT_TRUE(s.set("MAIN", "Second Colour", "#a0b0c0"));
    const std::string after = lineWith(s.saved(), "BANNER");
    std::string expected = before;
    expected.replace(expected.find("\"Customers\""), 11, "\"Clients\"");
    // The script holds a colour with blue before green before red, the reverse of the pane's text:
    // #a0b0c0 is written as 00c0b0a0.
    expected.replace(expected.find("00102030"), 8, "00c0b0a0");
    expected.replace(expected.find("BS_BANNER_FILL_GRADIENT"), 23, "BS_BANNER_FILL_FLAT");
    EXPECT_EQ(after, expected);
    // Moving the banner keeps the rest of its flags.
    ASSERT_TRUE(s.set("MAIN", "Banner Position", "Bottom"));
    // Compares the whole value, so a bit left over from the earlier position would fail here as
    // well as a lost one.
    EXPECT_EQ(s.res->banner.flags, 0x8u | 0x10u | 0x100u);
    ASSERT_TRUE(s.set("MAIN", "Banner", "No"));
    // Switching the banner off removes its line from the script, so lineWith finds nothing.
    EXPECT_EQ(lineWith(s.saved(), "BANNER"), "");
}

TEST(Properties, ChangedValuesAreThoseThatDifferFromANewItem)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    // Each pointer is read before the next find(), which replaces the rows it points into.
    const ItemProperty *caption = s.find("lblName", "Caption");
    EXPECT_TRUE(caption->changed);
    const ItemProperty *disabled = s.find("lblName", "Disabled");
    EXPECT_FALSE(disabled->changed);
    const ItemProperty *upper = s.find("txtName", "Upper Case");
    EXPECT_TRUE(upper->changed);
}

TEST(Properties, ColourTextsRoundTripAndRefuseOtherTexts)
{
    uint32_t c = 0;
    ASSERT_TRUE(ColourFromText("#102030", c));
    // Red goes into the lowest byte, so #102030 becomes 0x302010.
    EXPECT_EQ(c, 0x302010u);
    EXPECT_EQ(ColourText(c), "#102030");
    // The text must be a hash sign and exactly six hex digits. The rows lack the sign, have five
    // or seven digits, or hold a letter that is no hex digit.
    for (const char *bad : {"", "102030", "#10203", "#1020zz", "#1020300"})
        EXPECT_FALSE(ColourFromText(bad, c)) << bad;
}

namespace {

// An image list is stored as a control record of its own type, with the file names in
// extra.imageNames. That is why the tests can push one straight into the form's controls.
ControlRec imageList(int32_t id, std::string name, std::vector<std::string> files = {})
{
    ControlRec r;
    r.type = kCodeImageList;
    r.id = id;
    r.name = std::move(name);
    r.extra.imageNames = std::move(files);
    return r;
}

} // namespace

TEST(ImageLists, ANewListGetsTheIdAboveEveryListedOneAndItsName)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    FormEditState &state = *s.res->editor;
    state.form.controls.push_back(imageList(300, "Icons"));
    state.form.controls.push_back(imageList(500, "Photos"));
    ImageListEditor editor(state, {s.file.get(), nullptr}, 0, -1);
    // A proposal only fills in a record. The list exists in the editor once AddList has taken it.
    ControlRec fresh = editor.ProposeNewList();
    // The form's own first free id is lower, but the lists come first.
    EXPECT_LT(NextFreeId(IdKind::Control, &state, {s.file.get(), nullptr}), 300);
    // One above the highest list id, 500 + 1, and not 301, the first gap after the lower list.
    EXPECT_EQ(fresh.id, 501);
    EXPECT_EQ(fresh.name, "ImageList_501");
    ASSERT_EQ(editor.AddList(fresh, fresh.name), NameCheck::Ok);
    EXPECT_GT(editor.ProposeNewList().id, fresh.id);
    // A list shares its names with the other lists and with all controls of the form, so a text
    // box's name is refused too.
    EXPECT_EQ(editor.AddList(editor.ProposeNewList(), "Photos"), NameCheck::Duplicate);
    EXPECT_EQ(editor.AddList(editor.ProposeNewList(), "txtName"), NameCheck::Duplicate);
}

TEST(ImageLists, TheCurrentListIsChosenOrTheFirstWithoutAnImage)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    FormEditState &state = *s.res->editor;
    state.form.controls.push_back(imageList(3, "Icons", {"a.ico", "b.ico"}));
    state.form.controls.push_back(imageList(5, "Photos", {"p.bmp"}));
    // The last two arguments are the id of the list to choose and the index of its image. Id 3 is
    // found at index 0 of the lists.
    ImageListEditor known(state, {}, 3, 1);
    EXPECT_EQ(known.selectedList(), 0);
    EXPECT_EQ(known.selectedImage(), 1);
    EXPECT_EQ(known.ImageTexts(), (std::vector<std::string>{"[0] a.ico", "[1] b.ico"}));
    // No list has id 99, so the first one is chosen. The image index was meant for the list that
    // was not found and is dropped to -1, even though index 0 exists in Icons.
    ImageListEditor unknown(state, {}, 99, 0);
    EXPECT_EQ(unknown.selectedList(), 0);
    EXPECT_EQ(unknown.selectedImage(), -1);
}

TEST(ImageLists, WithoutCommitTheFormsListsStayAsTheyWere)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    FormEditState &state = *s.res->editor;
    state.form.controls.push_back(imageList(3, "Icons", {"a.ico"}));
    const std::vector<ControlRec> before = state.form.controls;
    {
        // Adds, renames and deletes on the editor's copies only. The block ends without Commit, so
        // destroying the editor must not write anything back either.
        ImageListEditor editor(state, {}, 3, -1);
        ASSERT_EQ(editor.AddList(editor.ProposeNewList(), "Extra"), NameCheck::Ok);
        editor.SelectList(0);
        ASSERT_EQ(editor.RenameList("Pictures"), NameCheck::Ok);
        editor.AddImage("c.ico");
        editor.SelectList(1);
        editor.DeleteList();
    }
    ASSERT_EQ(state.form.controls.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(state.form.controls[i].name, before[i].name);
        EXPECT_EQ(state.form.controls[i].extra, before[i].extra);
    }
    EXPECT_FALSE(state.modified);
}

TEST(ImageLists, CommitPutsTheListsAtTheEndInTheDialogsOrder)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    FormEditState &state = *s.res->editor;
    auto &controls = state.form.controls;
    // Puts one list at the front and one among the other controls, so that Commit has to move both
    // and still keep Icons before Photos.
    controls.insert(controls.begin(), imageList(3, "Icons", {"a.ico"}));
    controls.insert(controls.begin() + 4, imageList(5, "Photos"));
    const size_t count = controls.size();
    ImageListEditor editor(state, {}, 5, -1);
    // The new list becomes the chosen one, so the images added next go to Extra and not to Photos,
    // which was chosen at the start.
    ASSERT_EQ(editor.AddList(editor.ProposeNewList(), "Extra"), NameCheck::Ok);
    editor.AddImage("x.bmp");
    editor.AddImage("y.bmp");
    editor.SelectImage(1);
    const ImageListEditor::Choice choice = editor.Commit(state);
    ASSERT_EQ(controls.size(), count + 1);
    EXPECT_EQ(controls[count - 2].name, "Icons");
    EXPECT_EQ(controls[count - 1].name, "Photos");
    EXPECT_EQ(controls[count].name, "Extra");
    EXPECT_EQ(controls[count].extra.imageNames, (std::vector<std::string>{"x.bmp", "y.bmp"}));
    // Covers all but the last three controls. Adding 3 to the index avoids subtracting from an
    // unsigned size.
    for (size_t i = 0; i + 3 < controls.size(); ++i)
        EXPECT_NE(controls[i].type, kCodeImageList) << i;
    // The choice carries the list's name and id along with the image index, so the caller can
    // store it without knowing where the list stands.
    EXPECT_EQ(choice.listName, "Extra");
    EXPECT_EQ(choice.listId, controls[count].id);
    EXPECT_EQ(choice.image, 1);
    EXPECT_TRUE(state.modified);
}

TEST(ImageLists, DeletingAUsedListNamesItsUsersWhoKeepItsId)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    FormEditState &state = *s.res->editor;
    state.form.controls.push_back(imageList(3, "Icons"));
    // Users refer to a list by its id in extra.value1, here the form and one control. The question
    // names the form first.
    state.form.form.extra.value1 = 3;
    s.item("lstOrders").extra.value1 = 3;
    ImageListEditor editor(state, {}, 3, -1);
    EXPECT_EQ(editor.DeleteQuestion(), "Delete the image list Icons?\nIt is used by: MAIN, lstOrders");
    editor.DeleteList();
    EXPECT_EQ(editor.selectedList(), -1);
    editor.Commit(state);
    // Commit drops the list but leaves the id in its users, so code that reads extra.value1 must
    // cope with an id that no list has.
    EXPECT_EQ(s.item("lstOrders").extra.value1, 3);
    EXPECT_FALSE(state.form.Find("Icons"));
    // An unused list is asked about without users.
    state.form.controls.push_back(imageList(7, "Spare"));
    EXPECT_EQ(ImageListEditor(state, {}, 7, -1).DeleteQuestion(), "Delete the image list Spare?");
}

TEST(ImageLists, ImagesAreAddedChangedAndRemovedOnTheChosenList)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    FormEditState &state = *s.res->editor;
    state.form.controls.push_back(imageList(3, "Icons", {"a.ico", "b.ico", "c.ico"}));
    ImageListEditor editor(state, {}, 3, 1);
    editor.ChangeImage("B.ico");
    // Works on the chosen image: b.ico at index 1 becomes B.ico and is then taken out, so c.ico
    // moves down to index 1. No image is chosen afterwards, and AddImage appends at the end.
    editor.RemoveImage();
    EXPECT_EQ(editor.selectedImage(), -1);
    editor.AddImage("d.ico");
    EXPECT_EQ(editor.lastFile(), "d.ico");
    EXPECT_EQ(editor.ImageTexts(), (std::vector<std::string>{"[0] a.ico", "[1] c.ico", "[2] d.ico"}));
}

TEST(Properties, ARenameInTheResourceViewReachesTheFormsUndoListAndSelection)
{
    OpenScript s(readFile(goldenDir() / "forms.rc"));
    s.res->editor->form.DeselectAll();
    s.res->editor->form.Select(s.res->editor->form.form);
    ASSERT_TRUE(s.set("MAIN", "Caption", "Clients"));
    // This rename goes on the file's own undo stack, while the caption change sits on the
    // dialog's. It has to carry the new name over to the dialog's list, or the Undo below would
    // look for an item called MAIN.
    ASSERT_TRUE(s.file->undoStack().Execute(std::make_unique<RenameCommand>(*s.file, *s.res, "Customer")));
    EXPECT_EQ(s.res->editor->form.current, "Customer");
    ASSERT_TRUE(s.res->undo.Undo());
    EXPECT_EQ(s.res->editor->form.form.text, "Customer \"record\"");
    // A control's name is no name for the form.
    EXPECT_EQ(s.file->RenameRes(*s.res, "lblName"), NameCheck::Duplicate);
}
