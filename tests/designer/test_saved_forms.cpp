// What a save keeps and what it cannot: every kind the tool box places comes back from the
// script where it was, formtool check compares the bytes of a resave, the lines a save would
// lose are told, and forms and menus far beyond any real size open in bounded time.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "DesignerTestSupport.h"
#include "designer/CommandRules.h"
#include "designer/CQhResFile.h"
#include "designer/ItemProperties.h"
#include "designer/ScriptTables.h"

using namespace designer;
using namespace designer_test;

namespace {

// The kinds of the tool box that place a control, the pointer left out.
std::vector<int> toolKinds()
{
    std::vector<int> kinds;
    // A tool's command id less kIdFirstTool is the kind code that AddNewControl and
    // ScriptHoldsKind take. The pointer places nothing, so it is dropped before the subtraction.
    for (int i = 0; i < kToolCount; ++i)
        if (const int command = ToolCommandId(i); command != kIdPointer)
            kinds.push_back(command - kIdFirstTool);
    return kinds;
}

// What a round trip compares for a control: kind, rectangle and text. Ids and styles are not
// looked at through it.
struct Placed {
    int type;
    Rect rect;
    std::string text;
};

// Keyed by name, so that controls are matched whatever their order in the form. Two controls with
// the same name collapse into the later one, so the size of the map counts names, not controls.
std::map<std::string, Placed> controlsOf(const FormEditState &state)
{
    std::map<std::string, Placed> out;
    for (const auto &c : state.form.controls)
        out[c.name] = {c.type, c.rect, c.text};
    return out;
}

// Runs the tool through the shell with its error stream joined to the output, so a test finds a
// message whichever stream it went to. The arguments go in as they are: a caller has to quote
// paths itself.
CommandResult formtool(const std::string &args)
{
    return runCommand("'" ORVEXWS_FORMTOOL "' " + args + " 2>&1");
}

} // namespace

TEST(SavedForms, EveryToolsControlComesBackWhereItWasNearEveryEdge)
{
    const FixedMetrics metrics;
    {
        const bool cellMode = false;
        CQhResFile file("");
        const IdContext ids{&file, nullptr};
        CQhRes *dialog = file.NewDialogRes(cellMode);
        ASSERT_TRUE(dialog);
        dialog->NewDialog(metrics, ids, cellMode);
        FormEditState &state = *dialog->editor;
        // The size of a new form, from which the rectangles touching the right and bottom edges
        // are worked out below.
        const int formW = state.form.form.rect.right - state.form.form.rect.left;
        const int formH = state.form.form.rect.bottom - state.form.form.rect.top;
        const int grid = 1;
        for (const int code : toolKinds()) {
            if (!ScriptHoldsKind(code))
                continue; // refused when placed
            const Rect size = state.DefaultSize(code, 16);
            // A kind whose default size is zero in a direction still gets a rectangle with some
            // area, at least 8 wide and 1 high here. The left and top edges used below are
            // multiples of 8 and 16: with 203 left beside the control, 203 / 8 * 8 puts it at 200,
            // so it may stop up to 7 short of the right edge.
            const int w = std::max(size.right, 8 * grid), h = std::max(size.bottom, grid);
            // Inside, against each edge, and in a corner.
            const Rect at[] = {
                {40, 32, 40 + w, 32 + h},
                {0, 32, w, 32 + h},
                {40, 0, 40 + w, h},
                {(formW - w) / 8 * 8, 32, (formW - w) / 8 * 8 + w, 32 + h},
                {40, (formH - h) / 16 * 16, 40 + w, (formH - h) / 16 * 16 + h},
                {0, 0, w, h},
            };
            for (const Rect &r : at)
                AddNewControl(state, ids, code, r);
        }
        // Taken from the form in the editor before the save, so the comparison is with what was
        // placed and not with what the writer made of it.
        const auto before = controlsOf(state);
        const std::string saved = file.Serialize();

        auto back = parse(saved);
        CQhRes *read = back->GetRes(0);
        ASSERT_TRUE(read && read->BuildEditorForm(metrics, {back.get(), nullptr}));
        const auto after = controlsOf(*read->editor);
        // Checked before the names: the loop below goes through the controls that were placed and
        // would not notice an extra one that appeared in reading.
        ASSERT_EQ(after.size(), before.size()) << saved;
        for (const auto &[name, was] : before) {
            auto it = after.find(name);
            ASSERT_NE(it, after.end()) << name << " is not in\n" << saved;
            EXPECT_EQ(it->second.type, was.type) << name;
            const Rect &got = it->second.rect, &want = was.rect;
            EXPECT_TRUE(got == want) << name << " cell mode " << cellMode << ": " << got.left << "," << got.top << ","
                                     << got.right << "," << got.bottom << " for " << want.left << "," << want.top
                                     << "," << want.right << "," << want.bottom;
            EXPECT_EQ(it->second.text, was.text) << name;
        }
        // Saved again, the file is the same.
        read->editor->modified = true;
        // The whole text is compared, so a change in order, spacing or operands between the first
        // and second save fails even where each control came back right.
        EXPECT_EQ(back->Serialize(), saved);
    }
}

TEST(SavedForms, KindsWithoutALineAreKnownAsSuch)
{
    for (int code : {kCodeHScroll, kCodeVScroll, kCodeTree, kCodeMenu, kCodeImageList, kCodeListView})
        EXPECT_FALSE(ScriptHoldsKind(code)) << code;
    // Together with the loop above this says that the tree is the one kind in the tool box without
    // a script line. The other kinds of the first list must stay out of the tool box, or the two
    // loops would contradict each other.
    for (int code : toolKinds())
        EXPECT_EQ(ScriptHoldsKind(code), code != kCodeTree) << code;
}

TEST(SavedForms, FormtoolCheckComparesTheBytesOfAResave)
{
    const std::string designers = crlf("\nForm_1 DIALOG 0, 0, 300, 200\nSTYLE ds_modalframe | ws_popup\n"
                                       "CAPTION \"Form\"\nBEGIN\n\tLTEXT \"Label\", Label_2, 10, 10, 30, 12\n"
                                       "\tICON Image_9, , 474, 92, 40, 40\n\tIMAGE Image_10, 10, 30, 40, 40,\"pic.bmp\"\n"
                                       "END\nForm_1 EVENTS\nBEGIN\nEND");
    // The button is broken after a comma and the lines are indented with blanks, a layout that
    // survives only if the resave keeps the text as it was read.
    const std::string byHand = "F DIALOG 0, 0, 100, 50\nBEGIN\n    LTEXT \"Label\",Label_2,10,10,30,12\n"
                               "    PUSHBUTTON \"OK\", btnOk,\n        1, 30, 40, 14\nEND\n";
    struct Case {
        const char *what;
        std::string script;
        int status;
        const char *told;
    } cases[] = {
        // A resave writes each of them byte for byte.
        {"as the designer writes it, an image without a name among them", designers, 0, "reads back unchanged"},
        {"indented with blanks, written otherwise than the writer would", byHand, 0, "reads back unchanged"},
        {"CR LF lines", crlf(byHand), 0, "reads back unchanged"},
        {"CR LF lines, the last one unterminated", crlf(byHand).substr(0, crlf(byHand).size() - 2), 0,
         "reads back unchanged"},
        {"LF lines, the last one unterminated", byHand.substr(0, byHand.size() - 1), 0, "reads back unchanged"},
        // A part that cannot be read fails the check though the save keeps its lines.
        {"a menu item that cannot be read", byHand + "MENU \"m\"\nBEGIN\nMENUITEM \"a\" 1 2 3 4\nEND\n", 1,
         "reads back unchanged"},
    };
    // The exit status and the message are checked apart because they can differ: the menu with the
    // unreadable item ends with status 1 and is still told to read back unchanged. Each case
    // overwrites the same check.rc.
    for (const auto &c : cases) {
        const auto path = scratchDir() / "check.rc";
        writeFile(path, c.script);
        const CommandResult r = formtool("check '" + path.string() + "'");
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.told), std::string::npos) << c.what << "\n" << r.output;
        EXPECT_EQ(r.output.find("DOES NOT"), std::string::npos) << c.what << "\n" << r.output;
    }
}

TEST(SavedForms, WhatASaveWouldLoseIsToldWhenTheFileIsRead)
{
    const std::string dialog = "D DIALOG 0, 0, 100, 50\nBEGIN\n\tLTEXT \"a\", l, 1, 1, 1, 1\nEND\n";
    std::string noise;
    // Repeatable noise without a random generator. 7919 is odd, so i * 7919 + 13 runs through all
    // 256 byte values before it repeats, and 4096 bytes hold each value 16 times, NUL and the
    // control characters included.
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919 + 13) % 256);
    struct Case {
        std::string text, told;
    } cases[] = {
        {dialog, ""},
        {"", ""},
        {dialog + "MENU \"m\"\nBEGIN\n// kept with the menu\nMENUITEM \"a\", 1\nEND\nDEFINE X 5\n", ""},
        {noise, "not a form resource script"},
        {"This is a README.\nIt explains things.\n", "not a form resource script"},
        // Lines no reader takes are no loss: a save keeps them where they are.
        {"#include <forms.h>\n" + dialog, ""},
        {"// forms of the order entry\n" + dialog + "// the end\n", ""},
        {dialog + "D EVENTS\nBEGIN\nEND\nOther EVENTS\nBEGIN\nEND\n", ""},
    };
    for (const auto &c : cases) {
        auto file = parse(c.text);
        // An empty expectation asks for two things: no problem reported, and a text that comes
        // back byte for byte.
        if (c.told.empty()) {
            // The message calls front() on a list expected to be empty. GoogleTest evaluates what
            // is streamed only when the expectation fails, and then there is a first problem to
            // show.
            EXPECT_TRUE(file->problems().empty()) << c.text << "\n" << file->problems().front();
            EXPECT_EQ(file->Serialize(), c.text);
            continue;
        }
        ASSERT_EQ(file->problems().size(), 1u) << c.text;
        EXPECT_NE(file->problems()[0].find(c.told), std::string::npos) << file->problems()[0];
        // Read as unsigned char, because with a signed char the bytes from 0x80 up would be
        // negative and fail the comparison. The noise above is full of control characters, none of
        // which may leak into the message.
        for (unsigned char ch : file->problems()[0])
            EXPECT_GE(ch, 0x20) << "a control character in the message";
    }
    // Once saved, the file holds what the model holds.
    auto file = parse("#include <forms.h>\n" + dialog);
    const auto path = scratchDir() / "saved.rc";
    ASSERT_TRUE(file->Save(path.string()));
    EXPECT_TRUE(file->problems().empty());
}

TEST(SavedForms, OpeningAFormTakesTimeInProportionToItsControls)
{
    // Only BuildEditorForm is timed; making the text and parsing it happen before the clock
    // starts. The checks inside are EXPECT, since ASSERT returns without a value and this lambda
    // returns a double.
    auto timeToOpen = [](int controls) {
        std::string text = "D DIALOG 0, 0, 3000, 3000\nBEGIN\n";
        // Labels of 18 by 12 on a pitch of 20 by 14, a hundred to a row, so none overlap. Control
        // 1234 stands at 34 * 20 = 680 and 12 * 14 = 168; ten thousand of them end at 1998 by
        // 1398, inside the form.
        for (int i = 0; i < controls; ++i)
            text += "\tLTEXT \"t\", L" + std::to_string(i) + ", " + std::to_string(i % 100 * 20) + ", " +
                    std::to_string(i / 100 * 14) + ", 18, 12\n";
        text += "END\n";
        auto file = parse(text);
        // The processor time of this process: other work on the machine does not count.
        const std::clock_t start = std::clock();
        EXPECT_TRUE(file->GetRes(0)->BuildEditorForm(FixedMetrics(), {file.get(), nullptr}));
        const double took = double(std::clock() - start) / CLOCKS_PER_SEC;
        const auto &controlsRead = file->GetRes(0)->editor->form.controls;
        EXPECT_EQ(controlsRead.size(), size_t(controls));
        // Every control has an id of its own.
        std::set<int32_t> ids;
        for (const auto &c : controlsRead)
            ids.insert(c.id);
        EXPECT_EQ(ids.size(), size_t(controls));
        return took;
    };
    // The fastest of three, so that a moment's stall does not make the figures.
    auto fastest = [&](int controls) { return std::min({timeToOpen(controls), timeToOpen(controls), timeToOpen(controls)}); };
    // In proportion is 10 times; a search over the others for each control makes it about 100.
    // The larger form's cache misses on a loaded machine have made it 16.
    const double small = fastest(1000), large = fastest(10000);
    // The limit lies between the two outcomes: a noisy linear run of 16 passes, a quadratic one of
    // about 100 fails.
    EXPECT_LT(large / small, 30.0) << small << " s for 1,000 controls, " << large << " s for 10,000";
}

TEST(SavedForms, MenusNestDeepEnoughButNotWithoutBound)
{
    // The menu's own BEGIN is the first level, hence one POPUP fewer than levels but as many ENDs.
    // nested(3) has two popups and three ENDs, and its item is at level 2.
    auto nested = [](int levels) {
        std::string text = "MENU \"m\"\nBEGIN\n";
        for (int i = 1; i < levels; ++i)
            text += "POPUP \"p\"\nBEGIN\n";
        text += "MENUITEM \"a\", 1\n";
        for (int i = 0; i < levels; ++i)
            text += "END\n";
        return text;
    };
    auto deepest = parse(nested(kMaxMenuDepth));
    ASSERT_TRUE(deepest->GetRes(0));
    EXPECT_TRUE(deepest->problems().empty());
    EXPECT_EQ(deepest->GetRes(0)->menu->items.back().level, kMaxMenuDepth - 1);
    // The rewritten text need not equal the input; it has to stay the same when it is read and
    // written once more.
    EXPECT_EQ(rewrite(*deepest), rewrite(*parse(rewrite(*deepest))));

    const auto start = std::chrono::steady_clock::now();
    auto tooDeep = parse(nested(20000));
    // A menu beyond the limit is not cut off at the deepest level allowed: no resource comes of it
    // at all, and the problem says why.
    EXPECT_EQ(tooDeep->GetRes(0), nullptr);
    ASSERT_FALSE(tooDeep->problems().empty());
    EXPECT_NE(tooDeep->problems()[0].find("nested deeper than"), std::string::npos) << tooDeep->problems()[0];
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

TEST(SavedForms, ButtonsReadFromAFileShowTheirAlignment)
{
    struct Case {
        const char *options, *alignment;
    } cases[] = {{"", "Center"}, {", PB_CLEFT", "Left"}, {", PB_CRIGHT", "Right"}, {", PB_IRIGHT", "Center"}};
    for (const auto &c : cases) {
        auto file = parse(std::string("D DIALOG 0, 0, 200, 100\nBEGIN\n\tPUSHBUTTON \"Go\" ,b, 10, 10, 40, 14,\"\"") +
                          c.options + "\nEND\n");
        CQhRes &res = *file->GetRes(0);
        ASSERT_TRUE(res.BuildEditorForm(FixedMetrics(), {file.get(), nullptr}));
        std::string shown;
        // If no group has an Alignment property, shown stays empty, which matches none of the
        // expected values, so the case fails.
        for (const auto &group : DescribeItem(res, res.editor->form.controls.at(0)))
            for (const auto &p : group.properties)
                if (p.name() == "Alignment")
                    shown = p.value;
        EXPECT_EQ(shown, c.alignment) << c.options;
        // Written back unchanged.
        res.editor->modified = true;
        // The line end belongs to the search. For the button without an option it shows that
        // nothing was added after the last operand, not even the default alignment.
        EXPECT_NE(file->ModelText().find(std::string(",\"\"") + c.options + "\r\n"), std::string::npos) << c.options;
    }
}
