// A whole form copied and pasted: through the clipboard's bytes it comes back as the copied
// form, names, handlers, icons, status texts, list items and all, so the saved script is the
// same but for the form's name where the file has that name already.
#include <gtest/gtest.h>

#include "DesignerTestSupport.h"
#include "designer/CQhResFile.h"
#include "designer/FormTemplates.h"

using namespace designer;
using namespace designer_test;

namespace {

const char *const kOrder =
    "ORDER DIALOG 10, 20, 330, 220\n"
    "STYLE DS_MODALFRAME | WS_POPUP | QH_USECELL | DS_CENTER\n"
    "CAPTION \"Order\"\n"
    "BANNER \"Orders\", \"today\", 3, 00ff0000, 0000ff00, ICN_BOOK_3, \"top.bmp\", BS_BANNER_TOP|BS_BANNER_FILL_FLAT\n"
    "FONT 0 \"Courier New\"\n"
    "HMENU \"MainMenu\"\n"
    "CONTEXTMENU \"FormMenu\"\n"
    "BEGIN\n"
    "  GROUPBOX \"Items\", grpItems, 1, 1, 20, 8\n"
    "  PUSHBUTTON \"Save\", btnSave, 22, 1, 8, 2, \"Saves the order\", \"Save it\", PB_ILEFT|ICN_SAVE\n"
    "  DEFPUSHBUTTON \"Close\", btnClose, 22, 4, 8, 2, \"\"\n"
    "  LISTBOX lstItems, 2, 2, 18, 5, \"The items\", \"Pick one\"\n"
    "  EDITTEXT txtNote, 2, 10, 18, 1, 3, \"A note\", \"none\", ES_MULTILINE|ES_UPPERCASE|CONTEXTMENU \"NoteMenu\"\n"
    "  SPINBOX spnCount, 22, 7, 4, 1, \"How many\"\n"
    "  IMAGE imgLogo, 27, 7, 3, 3, \"logo.bmp\"\n"
    "  CONTROL \"\", dtWhen, \"SysDateTimePick32\", DTS_TIME|DTS_UPDOWN, 22, 10, 8, 1, \"When\"\n"
    "END\n"
    "ORDER EVENTS\n"
    "BEGIN\n"
    "  ORDER, wEVENT_Terminate, OrderEnd;\n"
    "  btnSave, wEVENT_Click, SaveOrder; wEVENT_GotFocus, SaveHint;\n"
    "  lstItems, wEVENT_Change, ItemPicked;\n"
    "END\n";

void replaceAll(std::string &s, const std::string &from, const std::string &to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

} // namespace

TEST(WholeFormPaste, TheClipboardCarriesTheWholeFormAndThePasteIsTheCopy)
{
    const FixedMetrics metrics;
    auto source = parse(kOrder);
    CQhRes *copied = source->GetRes(0);
    ASSERT_TRUE(copied->BuildEditorForm(metrics, {source.get(), nullptr}));
    DesignForm &form = copied->editor->form;
    // What only the property pane sets: list items and spin values.
    ListItem a, b;
    a.text = "apples";
    b.text = "pears";
    b.status = "green";
    form.Find("lstItems")->extra.items = {a, b};
    form.Find("spnCount")->extra.spinMaximum = 9;
    form.Find("spnCount")->extra.spinValue = 3;
    form.form.secondName = "Orders";
    form.DeselectAll();
    form.Select(form.form);
    const std::vector<uint8_t> clipboard = BuildTemplate(TemplateFromForm(*copied->editor, true, copied));
    copied->editor->modified = true;
    const std::string expected = source->ModelText();

    const struct {
        const char *where;
        bool sameFile;
    } cases[] = {{"a new file", false}, {"the file it was copied from", true}};
    for (const auto &c : cases) {
        std::string error;
        auto t = ReadClipboardTemplate(clipboard, error);
        ASSERT_TRUE(t) << error;
        CQhResFile fresh("new.rc");
        CQhResFile &into = c.sameFile ? *source : fresh;
        CQhRes *pasted = into.NewDialogRes(false);
        ASSERT_TRUE(pasted);
        FormFromTemplate(*pasted, *t, metrics, {&into, nullptr}, false);
        std::string saved = into.ModelText();
        if (c.sameFile) {
            // The file has a dialog of that name: the pasted one gets a name of its own.
            ASSERT_NE(pasted->name, "ORDER");
            saved = saved.substr(expected.size());
            replaceAll(saved, pasted->name + " ", "ORDER ");
            replaceAll(saved, pasted->name + ",", "ORDER,");
        }
        EXPECT_EQ(saved, expected) << c.where;
        const DesignForm &p = pasted->editor->form;
        for (const auto &original : form.controls) {
            const ControlRec *twin = const_cast<DesignForm &>(p).Find(original.name);
            ASSERT_TRUE(twin) << original.name << " in " << c.where;
            EXPECT_EQ(twin->extra, original.extra) << original.name;
            EXPECT_EQ(twin->events, original.events) << original.name;
            EXPECT_EQ(twin->style, original.style) << original.name;
            if (!c.sameFile) {
                EXPECT_EQ(twin->id, original.id) << original.name;
            }
        }
        EXPECT_EQ(p.form.secondName, "Orders");
        EXPECT_EQ(pasted->editor->menuName, "MainMenu");
        EXPECT_TRUE(pasted->cellMode);
    }
}

TEST(WholeFormPaste, AReaderOfTheLayoutAloneStillReadsTheTemplate)
{
    // The additions ride inside each item's extra data: a reader that knows the layout only
    // finds every field where the layout puts it.
    auto source = parse(kOrder);
    CQhRes *copied = source->GetRes(0);
    ASSERT_TRUE(copied->BuildEditorForm(FixedMetrics(), {source.get(), nullptr}));
    copied->editor->form.DeselectAll();
    copied->editor->form.Select(copied->editor->form.form);
    DialogTemplate t = TemplateFromForm(*copied->editor, true, copied);
    DialogTemplate plain = t;
    plain.formAdditions = {};
    for (auto &c : plain.controls)
        c.additions = {};
    const auto with = BuildTemplate(t), without = BuildTemplate(plain);
    std::string error;
    auto read = ReadClipboardTemplate(with, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, t);
    ASSERT_GT(with.size(), without.size());
    // The push button's icon, which the layout has no field for, is back.
    EXPECT_EQ(read->controls[1].name, "btnSave");
    EXPECT_NE(read->controls[1].additions.iconIndex, -1);
    auto bare = ReadClipboardTemplate(without, error);
    ASSERT_TRUE(bare) << error;
    EXPECT_EQ(bare->controls[1].additions.iconIndex, -1);
}
