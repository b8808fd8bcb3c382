// Forms and menus of host programs at run time, built through a fake of the remote GUI's local
// creators that records every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "DesignerTestSupport.h"
#include "RecordingGui.h"
#include "designer/CQhResFile.h"
#include "designer/HostForms.h"
#include "designer/ScriptTables.h"
#include "designer/TestRun.h"
#include "tests/common/NoHostFileCache.h"

using namespace designer;
using namespace designer_test;

namespace {


// Loads dialogs and menus from script text, runs them against RecordingGui and compares the
// recorded calls, as lines of text, with the expected ones. A creator's line ends in the id it
// returned and later lines refer to that id, so the expectations depend on the order of creation.
// RunForm therefore comes before SetInitialFocus and FindItemId. One test goes through HostForms
// and its file slots. The last ones build the editor's form, run it with RunFormLive and hold it
// against the script or against what RunForm gives a host program. MapCache takes the place of the
// file cache and can supply one picture.
class MapCache : public HostFileCache {
public:
    // The request is noted before it is answered, so names that cannot be supplied are recorded
    // too.
    std::optional<std::string> GetCachedFile(std::string_view host) override
    {
        asked.emplace_back(host);
        if (host == "photo.bmp")
            return "/cache/photo.bmp";
        return std::nullopt;
    }
    std::vector<std::string> asked;
};

// The caller owns gui, so it can set a failure beforehand and inspect the recording afterwards,
// while the file lives only for this call. With focus false the closing focus or refresh call is
// left out.
std::vector<std::string> run(const std::string &script, const std::string &name, RecordingGui &gui,
                             HostFileCache &cache, bool focus = true)
{
    CQhResFile file("host.rc");
    file.LoadFromBytes(script);
    int slot = file.LoadDialogs(name);
    EXPECT_GE(slot, 0);
    // EXPECT_GE records a failure but does not stop, so the null check is what ends the run when
    // the form was not found.
    CQhRes *res = file.GetRes(slot);
    if (!res)
        return {};
    res->RunForm(gui, cache);
    if (focus)
        res->SetInitialFocus(gui);
    return gui.calls;
}

} // namespace

TEST(RunForm, GoldenFormThroughTheLocalCreators)
{
    RecordingGui gui;
    MapCache cache;
    auto calls = run(readFile(goldenDir() / "forms.rc"), "MAIN", gui, cache);
    // Ids count up from 1: the form is 1 and its sixteen controls are 2 to 17, the group box
    // first. Property 19 is the alignment: 1 for the plain label, 0 for the centred and 2 for the
    // right one. The banner's numbers appear in decimal: 290 is the 0x122 and 1056816 the 0x102030
    // that the reader's test expects.
    std::vector<std::string> expected = {
        "mode 1,1",
        "form 0 -1,-1 320x200 Customer \"record\" -> 1", // DS_CENTER: centred
        "font 1 Arial -16",
        "enable 1 512",
        "frame 1 9,41 149x79 Kind -> 2",
        "label 1 8,8 60x16 Name: -> 3",
        "property 3 19 1",
        "text 1 70,8 200x20 [] Smith 1152 40 -> 4",
        "option 1 16,56 100x16 Private [A private customer] 0 -> 5",
        "check 1 16,80 100x16 Active [] 0 -> 6",
        "label 1 170,40 80x16 Centred -> 7",
        "property 7 19 0",
        "label 1 170,60 80x16 Right -> 8",
        "property 8 19 2",
        "list 1 8,130 150x60 [Orders] -> 9",
        "combo 1 170,130 100x60 [] -> 10",
        "spin 1 170,90 40x20 [] -> 11",
        "image 1 280,8 32x32 -> 12",
        "picture 1 280,50 32x32 /cache/photo.bmp -> 13",
        "progress 1 8,196 150x10 0-100 -> 14",
        "date 1 170,196 100x20 21074 -> 15",
        "button 1 200,220 50x20 OK [Save it] -> 16",
        "property 16 19 2",
        "property 16 65 275",
        "property 16 66 1",
        "caption 16 67 Saves \"all\"",
        "button 1 260,220 50x20 Cancel [] -> 17",
        "property 17 19 1",
        "property 1 85 290",
        "caption 1 90 Customers",
        "caption 1 89 Edit one",
        "property 1 86 16579836",
        "property 1 87 1056816",
        "property 1 91 " + std::to_string(iconIndex("ICN_USER")),
        "mode 8,16",
        "focus 16", // the default push button
    };
    // The whole list is compared, so an extra call or a changed order fails just as a wrong value
    // does.
    EXPECT_EQ(calls, expected);
    // The banner's picture is not in the cache: it is not loaded, and no other path is tried.
    EXPECT_EQ(cache.asked, (std::vector<std::string>{"photo.bmp", "logo.bmp"}));
}

TEST(RunForm, StateFocusAndFailures)
{
    // QH_USECELL leaves out the mode calls at both ends. The two state flags go into one call:
    // 1536 is the 512 that the maximised golden form sends plus 1024 for WS_MINIMIZE.
    std::string both = "F DIALOG 5, 6, 7, 8\nSTYLE WS_MAXIMIZE | WS_MINIMIZE | QH_USECELL\nBEGIN\n"
                       "\tPUSHBUTTON \"b\" ,b, 1, 1, 1, 1,\"\", PB_IRIGHT\n\tLTEXT \"l\", l, 1,1,1,1\nEND\n";
    RecordingGui gui;
    NoHostFileCache none;
    auto calls = run(both, "F", gui, none);
    // Without a default button the focus goes to a control that can take it, here the button with
    // id 2 and not the label.
    EXPECT_EQ(calls, (std::vector<std::string>{"form 0 5,6 7x8  -> 1", "enable 1 1536",
                                               "button 1 1,1 1x1 b [] -> 2", "label 1 1,1 1x1 l -> 3",
                                               "property 3 19 1", "focus 2"}));
    // A form without focusable controls is refreshed; DS_CENTER alone changes no state.
    RecordingGui g2;
    calls = run("G DIALOG 1,1,1,1\nSTYLE DS_CENTER\nBEGIN\n\tLTEXT \"l\", l, 1,1,1,1\nEND\n", "G", g2, none);
    EXPECT_EQ(calls.back(), "refresh 1");
    EXPECT_EQ(calls[1], "form 0 -1,-1 1x1  -> 1");
    // A failing form creator skips the form's own calls; the controls are still made.
    RecordingGui g3;
    // The failed creator still uses up number 1, so the label becomes 2, with -1 as its parent.
    // WS_MAXIMIZE and FONT are in the script so that the absence of their enable and font calls
    // shows the skip. The mode is put back at the end all the same.
    g3.failing = 1;
    calls = run("H DIALOG 1,1,1,1\nSTYLE WS_MAXIMIZE\nFONT 9 \"F\"\nBEGIN\n\tLTEXT \"l\", l, 1,1,1,1\nEND\n", "H", g3, none, false);
    EXPECT_EQ(calls, (std::vector<std::string>{"mode 1,1", "form 0 1,1 1x1  -> -1", "label -1 1,1 1x1 l -> 2",
                                               "property 2 19 1", "mode 8,16"}));
}

TEST(RunForm, FindItemIdAndMenus)
{
    CQhResFile file("host.rc");
    file.LoadFromBytes(readFile(goldenDir() / "forms.rc"));
    RecordingGui gui;
    NoHostFileCache none;
    CQhRes *form = file.GetRes(file.LoadDialogs("MAIN"));
    // FindItemId gives out the ids that the creators returned, so the form has to be run first.
    form->RunForm(gui, none);
    // The empty name stands for the form itself. Control names are matched with their case, so
    // BTNOK is not found, whereas the menu below is found as mainmenu.
    EXPECT_EQ(form->FindItemId(""), 1);
    EXPECT_EQ(form->FindItemId("btnOk"), 16);
    EXPECT_EQ(form->FindItemId("BTNOK"), -1);
    int slot = file.LoadMenus("mainmenu");
    ASSERT_GE(slot, 0);
    gui.calls.clear();
    // The number is the id of the form or control that gets the menu, and the last argument
    // chooses a context menu instead of a menu bar.
    file.GetRes(slot)->AttachMenu(gui, 1, false);
    ASSERT_EQ(gui.calls.size(), 12u);
    EXPECT_EQ(gui.calls[0], "menu 1 #0 L0 id0 &File");
    EXPECT_EQ(gui.calls[1], "menu 1 #1 L1 id100 &Open");
    EXPECT_EQ(gui.calls[9], "menu 1 #9 L2 id120 Next");
    gui.calls.clear();
    file.GetRes(file.LoadMenus("Ctx"))->AttachMenu(gui, 4, true);
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"context 4 #0 L0 id200 Copy", "context 4 #1 L0 id201 Mark"}));
    EXPECT_EQ(file.LoadMenus("nothere"), -1);
    // Each request parses into a further slot, until all twenty are used.
    while (file.LoadMenus("Ctx") >= 0) {
    }
    // Dialogs and menus draw on the same slots, so a form that loaded at the start of this test is
    // now refused.
    EXPECT_EQ(file.LoadDialogs("MAIN"), -1);
}

TEST(HostForms, RequestsOfAHostProgram)
{
    auto dir = scratchDir();
    const std::string script = (dir / "forms.rc").string();
    writeFile(script, readFile(goldenDir() / "forms.rc"));
    // The scripts come from the host-file cache; the pictures they name would too.
    class NoPictures : public HostFileCache {
    public:
        std::optional<std::string> GetCachedFile(std::string_view) override { return std::nullopt; }
    } cache;
    RecordingGui gui;
    HostForms forms(gui, cache);
    // A failed AddFile uses up no slot, so the next file still gets 0.
    EXPECT_EQ(forms.AddFile((dir / "missing.rc").string()), -1);
    // The script is found by the path given here; the cache object has no answer for any name.
    int file = forms.AddFile(script);
    ASSERT_EQ(file, 0);
    // The form's name is matched without regard to case, and true asks for the initial focus,
    // hence the focus call at the end of the recording.
    int form = forms.RunForm(file, "main", true);
    ASSERT_GE(form, 0);
    EXPECT_EQ(gui.calls.back(), "focus 16");
    EXPECT_EQ(forms.FindItem(file, form, "btnOk"), 16);
    // A form number that was not handed out gives -1, as do an empty name, an unknown name and an
    // unused file slot below.
    EXPECT_EQ(forms.FindItem(file, form + 1, "btnOk"), -1);
    EXPECT_EQ(forms.RunForm(file, "", false), -1);
    EXPECT_EQ(forms.RunForm(file, "NOTHERE", false), -1);
    EXPECT_EQ(forms.RunForm(file + 1, "MAIN", false), -1);
    gui.calls.clear();
    EXPECT_GE(forms.AttachMenu(file, "Ctx", 1, true), 0);
    EXPECT_EQ(gui.calls.size(), 2u);
    EXPECT_EQ(forms.AttachMenu(file, "Nope", 1, true), -1);
    // Adding the same script again does not share a slot: each call takes a new one until
    // kHostFileSlots are in use.
    for (int i = 1; i < kHostFileSlots; ++i)
        EXPECT_EQ(forms.AddFile(script), i);
    EXPECT_EQ(forms.AddFile(script), kNoFreeSlot);
    forms.FreeFile(3);
    EXPECT_EQ(forms.File(3), nullptr);
    // Slot 3 is the one free place, so the new file must land there.
    EXPECT_EQ(forms.AddFile(script), 3);
}

TEST(RunForm, TheDesignersTestRunAttachesTheMenusTheFormNames)
{
    auto file = parse("D DIALOG 0, 0, 200, 100\nHMENU \"bar\"\nBEGIN\n"
                      "\tEDITTEXT e, 10, 10, 60, 14, 0,\"\", \"\", CONTEXTMENU \"Pop\"\nEND\n"
                      "MENU \"Bar\"\nBEGIN\nPOPUP \"File\"\nBEGIN\nMENUITEM \"Quit\", 2\nEND\nEND\n"
                      "MENU \"Pop\"\nBEGIN\nMENUITEM \"Copy\", 7\nEND\n");
    CQhRes &res = *file->GetRes(0);
    // BuildEditorForm fills res.editor, which RunFormLive then runs, so it has to come first and
    // succeed. The script asks for "bar" while the menu is called "Bar", which also tests that the
    // lookup ignores case.
    ASSERT_TRUE(res.BuildEditorForm(FixedMetrics(), {file.get(), nullptr}));
    RecordingGui gui;
    const int form = RunFormLive(*res.editor, &res, gui, {});
    ASSERT_GT(form, 0);
    // liveId is set by the run, so it can be read only after RunFormLive.
    const int text = res.editor->form.controls.at(0).liveId;
    std::vector<std::string> menus;
    // rfind from position 0 is a test for a prefix: it matches at the start of the line and
    // nowhere else.
    for (const auto &call : gui.calls)
        if (call.rfind("menu ", 0) == 0 || call.rfind("context ", 0) == 0)
            menus.push_back(call);
    const std::string f = std::to_string(form), t = std::to_string(text);
    EXPECT_EQ(menus, (std::vector<std::string>{"menu " + f + " #0 L0 id0 File", "menu " + f + " #1 L1 id2 Quit",
                                               "context " + t + " #0 L0 id7 Copy"}));
}

TEST(RunForm, TheDesignersTestRunTakesTheBorderOfATextBoxWithoutOne)
{
    auto file = parse("D DIALOG 0, 0, 200, 100\nBEGIN\n\tEDITTEXT framed, 10, 10, 60, 14, 0,\"\", \"\"\n"
                      "\tEDITTEXT bare, 10, 30, 60, 14, 0,\"\", \"\"\nEND\n");
    CQhRes &res = *file->GetRes(0);
    ASSERT_TRUE(res.BuildEditorForm(FixedMetrics(), {file.get(), nullptr}));
    constexpr uint32_t kWsBorder = 0x00800000;
    // Unlike Item(), this list does not contain the form, so framed is 0 and bare is 1. It is held
    // by reference because the style change must reach the form that is run, and the live ids are
    // read from it afterwards.
    auto &controls = res.editor->form.controls;
    ASSERT_EQ(controls.size(), 2u);
    ASSERT_TRUE(controls[0].style & kWsBorder) << "a text box has a border unless it is taken";
    controls[1].style &= ~kWsBorder;
    RecordingGui gui;
    ASSERT_GT(RunFormLive(*res.editor, &res, gui, {}), 0);
    const std::string bare = std::to_string(controls[1].liveId);
    std::vector<std::string> frames;
    for (const auto &call : gui.calls)
        if (call.rfind("cwframe ", 0) == 0)
            frames.push_back(call);
    // Comparing the whole list also shows that the framed box gets no such call.
    EXPECT_EQ(frames, std::vector<std::string>{"cwframe " + bare + " 0,0,0"});
    // After the box is made and before its alignment.
    const auto at = std::find(gui.calls.begin(), gui.calls.end(), frames.front());
    // Stepping back from the first element would be undefined, so the test has to stop here in
    // that case.
    ASSERT_NE(at, gui.calls.begin());
    EXPECT_EQ(std::prev(at)->rfind("text ", 0), 0u) << *std::prev(at);
    EXPECT_EQ(*std::next(at), "property " + bare + " 19 1");
}

TEST(RunForm, TheDesignersTestRunPlacesEachControlWhereTheHostsRunTimeDoes)
{
    // No shrinking by the frame and border sizes of another system: the test run shows the
    // controls as large as the host's program will (sizes that go to dialog units and back).
    auto file = parse("D DIALOG 0, 0, 280, 150\nBEGIN\n\tLTEXT \"a\", a, 14, 15, 28, 30\n"
                      "\tPUSHBUTTON \"b\" ,b, 70, 45, 56, 30,\"\"\n\tEDITTEXT e, 140, 15, 70, 15, 0,\"\", \"\"\nEND\n");
    CQhRes &res = *file->GetRes(0);
    RecordingGui host, test;
    NoHostFileCache none;
    res.RunForm(host, none);
    // Places and sizes in the script are multiples of 7 across and 15 down. The comparison is
    // exact, so a number that was rounded on its way through the editor's units would fail it.
    ASSERT_TRUE(res.BuildEditorForm(FixedMetrics(), {file.get(), nullptr}));
    ASSERT_GT(RunFormLive(*res.editor, &res, test, {}), 0);
    auto created = [](const RecordingGui &gui) {
        std::vector<std::string> out;
        for (const auto &call : gui.calls)
            for (const char *kind : {"label ", "button ", "text "})
                if (call.rfind(kind, 0) == 0) {
                    // The kind, the parent, the place and the size.
                    size_t end = 0;
                    // Each turn moves end to the next space, so after four turns "label 1 14,15
                    // 28x30 a -> 2" is cut to "label 1 14,15 28x30". The npos test is needed
                    // because npos + 1 wraps to 0 and the search would start over.
                    for (int words = 0; words < 4 && end != std::string::npos; ++words)
                        end = call.find(' ', end + 1);
                    out.push_back(call.substr(0, end));
                }
        return out;
    };
    const auto made = created(host);
    // Two empty lists would be equal as well, so the number of controls is checked first.
    ASSERT_EQ(made.size(), 3u) << ::testing::PrintToString(host.calls);
    EXPECT_EQ(created(test), made) << ::testing::PrintToString(made);
}

TEST(RunForm, TheDesignersTestRunPutsAButtonsIconOnTheSideTheHostsRunTimeDoes)
{
    // Both sides are tried, since a side that ignored the script would still pass with one of
    // them.
    for (const char *side : {"PB_IRIGHT", "PB_ILEFT"}) {
        auto file = parse(std::string("D DIALOG 0, 0, 200, 100\nBEGIN\n\tPUSHBUTTON \"b\" ,b, 10, 10, 50, 20,\"\", ") +
                          side + "|ICN_OK\nEND\n");
        CQhRes &res = *file->GetRes(0);
        RecordingGui host, test;
        NoHostFileCache none;
        res.RunForm(host, none);
        ASSERT_TRUE(res.BuildEditorForm(FixedMetrics(), {file.get(), nullptr}));
        ASSERT_GT(RunFormLive(*res.editor, &res, test, {}), 0);
        // sizeof "property" is 9 with the closing zero, which is also the index just past the word
        // and its space. Searching from there finds the space after the id, so "property 16 65
        // 275" becomes " 65 275" and the ids stay out of the comparison.
        auto iconCalls = [](const RecordingGui &gui) {
            std::vector<std::string> out;
            for (const auto &call : gui.calls)
                if (call.find(" 65 ") != std::string::npos || call.find(" 66 ") != std::string::npos)
                    out.push_back(call.substr(call.find(' ', sizeof "property")));
            return out;
        };
        // The host's run must give exactly one call for 65 and one for 66 or the like; a count of
        // two also keeps a pair of empty lists from passing as equal.
        ASSERT_EQ(iconCalls(host).size(), 2u) << side << ::testing::PrintToString(host.calls);
        EXPECT_EQ(iconCalls(test), iconCalls(host)) << side;
    }
}
