// The designer's sub-editors offscreen as a user drives them: the events dialog, the
// generated-code dialog with Save and Send, the menu editor, and the test run through a
// recording fake of the remote GUI's local creators.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "../app/ModalDriver.h"
#include "../designer/RecordingGui.h"
#include "DesignerUiSupport.h"
#include "designer/CCode.h"
#include "designer/DesignerStrings.h"
#include "designer/ItemProperties.h"
#include "designer/MenuRules.h"
#include "designer/ui/CDialogEvents.h"
#include "designer/ui/CDlgCode.h"
#include "designer/ui/CFrameDlg.h"
#include "designer/ui/CMenuDlg.h"
#include "designer/ui/DesignerHost.h"
#include "designer/ui/ImageListDialog.h"

using namespace designer;
using namespace designer::ui;
using app::ui::dialogtest::whenModalOpens;
using designer_test::copyGolden;
using designer_test::readFile;
using designer_test::ctl;
using designer_test::named;
using designer_test::resNamed;

namespace {

// The host as the designer sees it: commands answered with a chosen code, files sent
// recorded with what they held then, the live form closed by the test.
struct FakeHost : DesignerHost {
    // Stands for both being connected and being able to send. The tests here leave it true.
    bool canSend = true;
    int answer = 1; // of every host command; 0: the host lists the file
    std::vector<std::string> commands;
    // One file as it was sent. bytes is a copy taken during the send, so a test can still check
    // the contents after a temporary file is gone.
    struct Sent {
        std::string local, hostName, bytes;
    };
    std::vector<Sent> sent;
    designer_test::RecordingGui gui;
    // When false, LiveCreators yields null for a test run but still hands out gui for a preview.
    bool executor = true;
    // The callback of the live form watched last. A test calls it to play the user closing that
    // form; it is empty until WatchLiveForm has run.
    std::function<void()> ended;
    // Window numbers passed to CloseLiveForm, in order. Comparing the whole vector also shows that
    // a form was closed once, not twice.
    std::vector<int> closed;

    bool Connected() const override { return canSend; }
    bool CanSend() const override { return canSend; }
    // The output string is left as it came in, so the designer can go only by the returned code.
    int RunOnHost(const std::string &command, std::string &) override
    {
        commands.push_back(command);
        return answer;
    }
    // Reads the file at once, because the sender may delete it as soon as this returns. It reports
    // success each time.
    bool SendFile(const std::string &localPath, const std::string &hostName) override
    {
        sent.push_back({localPath, hostName, readFile(localPath)});
        return true;
    }
    LocalCreators *LiveCreators(bool preview) override
    {
        // Adds the bool as 0 or 1, so only requests for a preview are counted.
        previews += preview;
        return executor || preview ? &gui : nullptr;
    }
    int previews = 0;
    // Keeps only the callback. A later form replaces the earlier one's, so ended belongs to the
    // form watched last.
    void WatchLiveForm(LocalCreators &, int, std::function<void()> e) override { ended = std::move(e); }
    void CloseLiveForm(int window) override { closed.push_back(window); }
};

// Gives each test a fresh frame wired to a fake shell and a fake host. A test arms WhenOpens first
// and then calls the frame's command: the command runs a modal dialog and comes back only when the
// armed function has closed it. Results are then read from the model, the saved file and what the
// fakes recorded.
class DesignerDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host has to be in the shell before the frame is built, since the frame gets to it
        // through the shell.
        shell.host = &host;
        dir = designer_test::scratchDir();
        frame = new CFrameDlg(shell);
        frame->resize(1000, 700);
        frame->show();
    }
    void TearDown() override
    {
        frame->CloseDesigner(false);
        // No event loop runs between tests, so deletions posted with deleteLater are delivered
        // here, while shell and host, which the frame was given, still exist.
        designer_test::destroyDeferred();
    }
    // Opens the private copy of forms.rc, sets path to it and shows its MAIN dialog. The returned
    // pointer refers to the resource inside the frame's file, not to a copy.
    CQhRes *OpenMain()
    {
        path = copyGolden("forms.rc"); // into dir
        EXPECT_TRUE(frame->OpenResourceFile(path.string()));
        CQhRes *res = resNamed(*frame, "MAIN");
        frame->OpenResource(res);
        return res;
    }
    // Runs the dialog that the command opens through act, from the event loop.
    template <class Dialog> void WhenOpens(std::function<void(Dialog &)> act)
    {
        // act is captured by value because it runs after WhenOpens has returned. A dialog of
        // another type fails the assertion, which leaves only this lambda and not the test.
        whenModalOpens([act](QWidget *w) {
            auto *d = dynamic_cast<Dialog *>(w);
            ASSERT_TRUE(d);
            act(*d);
        });
    }

    designer_test::FakeShell shell;
    FakeHost host;
    CFrameDlg *frame = nullptr;
    std::filesystem::path dir, path;
};

// Keeps the row order, so the result's indexOf gives the row to pass to SelectEvent or
// SelectHandler, or -1 where the text is missing.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// An entry reads as the bare name or as the name with a caption in brackets. "btnCancel" therefore
// finds "btnCancel[Cancel]" but would not find "btnCancel2". The result is -1 when nothing
// matches.
int rowOf(const QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text || list->item(i)->text().startsWith(text + "["))
            return i;
    return -1;
}

// Every slot of the form and its controls as (code, handler).
std::vector<std::pair<uint32_t, std::string>> allSlots(const DesignForm &f)
{
    // The form's slots come first, then the controls' in their order. Comparing two such lists
    // shows an added, a removed and a moved slot alike.
    std::vector<std::pair<uint32_t, std::string>> out;
    auto add = [&](const ControlRec &r) {
        for (const EventSlot &slot : r.events)
            out.emplace_back(slot.code, slot.handler);
    };
    add(f.form);
    for (const ControlRec &c : f.controls)
        add(c);
    return out;
}

} // namespace

// The armed function edits inside the modal dialog and accepts it. EditEvents then reports the
// change, the title gets its star, and the saved file is searched for the new line and the old
// one.
TEST_F(DesignerDialogs, EventsOfferTheKindsEventsAndOkSavesTheEventsBlock)
{
    CQhRes *res = OpenMain();
    WhenOpens<CDialogEvents>([](CDialogEvents &d) {
        QListWidget *items = named<QListWidget>(d, "Items"), *events = named<QListWidget>(d, "EventList");
        EXPECT_EQ(items->item(0)->text(), "MAIN[Customer \"record\"]");
        d.SelectItem(rowOf(items, "lblName"));
        EXPECT_EQ(texts(events), (QStringList{"wEVENT_Click", "wEVENT_Context"}));
        d.SelectItem(0);
        // The form offers ten events where the label offers two. The comparison is exact, so an
        // extra event or another order fails it too.
        EXPECT_EQ(texts(events), (QStringList{"wEVENT_Click", "wEVENT_Context", "wEVENT_GotFocus", "wEVENT_KeyDown",
                                              "wEVENT_KeyPress", "wEVENT_KeyScan", "wEVENT_KeyUp", "wEVENT_LostFocus",
                                              "wEVENT_Resize", "wEVENT_Terminate"}));
        d.SelectItem(rowOf(items, "btnOk"));
        EXPECT_FALSE(texts(events).contains("wEVENT_Change"));
        // An event with a handler selects it and cannot be added again.
        d.SelectEvent(texts(events).indexOf("wEVENT_Click"));
        EXPECT_EQ(named<QListWidget>(d, "Handlers")->currentItem()->text(), "OnOk");
        // ctl takes the number from the dialog's template: 1003 is the button that must be off
        // while the event has a handler, and 1004 the one that must be on.
        EXPECT_FALSE(ctl<QPushButton>(d, 1003)->isEnabled());
        EXPECT_TRUE(ctl<QPushButton>(d, 1004)->isEnabled());

        d.SelectItem(rowOf(items, "btnCancel"));
        d.SelectEvent(texts(events).indexOf("wEVENT_Click"));
        ASSERT_TRUE(ctl<QPushButton>(d, 1003)->isEnabled());
        std::string proposed;
        // Stands in for the name prompt: it receives the proposed name, the event and the item as
        // listed, and returns the name to use. It has to be set before Add, which calls it.
        d.askHandlerName = [&](const std::string &p, const std::string &event, const std::string &item) {
            proposed = p;
            EXPECT_EQ(event, "wEVENT_Click");
            EXPECT_EQ(item, "btnCancel[Cancel]");
            return std::optional<std::string>(p);
        };
        d.Add();
        // The proposal is "On", the event without its wEVENT_ prefix, and the item's name:
        // wEVENT_Click on btnCancel gives OnClickbtnCancel.
        EXPECT_EQ(proposed, "OnClickbtnCancel");
        EXPECT_EQ(named<QListWidget>(d, "Handlers")->currentItem()->text(), "OnClickbtnCancel");
        EXPECT_FALSE(ctl<QPushButton>(d, 1003)->isEnabled());
        // The handler's entry selects its item and event.
        d.SelectHandler(texts(named<QListWidget>(d, "Handlers")).indexOf("OnName"));
        EXPECT_EQ(items->currentRow(), rowOf(items, "txtName"));
        EXPECT_EQ(events->currentItem()->text(), "wEVENT_Change");
        designer_test::grab(d, "designer_events.png");
        d.accept();
    });
    EXPECT_TRUE(frame->EditEvents(res));
    EXPECT_TRUE(frame->windowTitle().endsWith("*"));
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    const std::string saved = readFile(path);
    // Checks the bytes as written: a leading tab and a CRLF at the end. The handler that was there
    // before must survive next to the new one.
    EXPECT_NE(saved.find("\tbtnCancel, wEVENT_Click, OnClickbtnCancel;\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\tbtnOk, wEVENT_Click, OnOk;\r\n"), std::string::npos);
}

TEST_F(DesignerDialogs, EventsCancelAfterAnAddAndARemoveRestoresEverySlot)
{
    CQhRes *res = OpenMain();
    // A copy by value, taken before the dialog touches the live slots; a reference would change
    // along with them and compare equal whatever happened.
    const auto before = allSlots(res->editor->form);
    // One answer for one question. A further question would find the queue empty and get Cancel.
    shell.answers = {Answer::Yes}; // remove OnOk
    WhenOpens<CDialogEvents>([](CDialogEvents &d) {
        QListWidget *items = named<QListWidget>(d, "Items"), *events = named<QListWidget>(d, "EventList");
        // Adds to three controls and then removes a handler the file came with, so Cancel has to
        // take back both kinds of change.
        for (const char *item : {"spnAge", "dtBorn", "lblName"}) {
            d.SelectItem(rowOf(items, item));
            d.SelectEvent(texts(events).indexOf("wEVENT_Click"));
            d.askHandlerName = [](const std::string &p, const std::string &, const std::string &) {
                return std::optional<std::string>(p);
            };
            d.Add();
        }
        d.SelectItem(rowOf(items, "btnOk"));
        d.SelectEvent(texts(events).indexOf("wEVENT_Click"));
        d.Remove();
        EXPECT_FALSE(texts(named<QListWidget>(d, "Handlers")).contains("OnOk"));
        d.reject();
    });
    EXPECT_FALSE(frame->EditEvents(res));
    // Only the removal asks; the three additions put no box on the screen through the shell.
    EXPECT_EQ(shell.asked, (std::vector<std::string>{"Remove the handler OnOk?"}));
    EXPECT_EQ(allSlots(res->editor->form), before);
    EXPECT_FALSE(frame->windowTitle().endsWith("*"));
}

TEST_F(DesignerDialogs, GeneratedCodeIsFormtoolsTextOfTheSavedFileAndSavesAndCompiles)
{
    CQhRes *res = OpenMain();
    // A change not yet saved is in the text: it is generated from the file as it would be saved.
    res->editor->form.Find("btnCancel")->name = "btnQuit";
    // Writing straight into the model bypasses the editing commands, so the change has to be
    // flagged by hand for the save to count it.
    res->editor->modified = true;
    // The form tool below reads the file from disk. Without this save it would still see
    // btnCancel, and its text would differ from the dialog's.
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    // suffix carries the dot and goes into file names and titles. flag has none: it is the tool's
    // language argument and the suffix the file dialog is offered.
    for (const auto &[language, suffix, flag] :
         {std::tuple{kLangC, ".c", "c"}, std::tuple{kLangBasic, ".basic", "basic"}}) {
        const auto saveTo = dir / (std::string("main") + suffix);
        shell.chosen = {saveTo.string()};
        std::string shown, title;
        // The bindings by name: clang 14 captures no structured binding.
        WhenOpens<CDlgCode>([&, language = language, suffix = suffix, flag = flag](CDlgCode &d) {
            shown = d.text();
            // The box shows the lines without their CRs.
            EXPECT_EQ(d.textBox()->toPlainText(), QString::fromStdString(d.text()).remove('\r'));
            EXPECT_EQ(d.windowTitle().toStdString(), std::string(language == kLangC ? "C code: " : "Basic code: ") + "MAIN" + suffix);
            EXPECT_TRUE(d.Save());
            // Saving renames the title after the chosen file: "MAIN.c" before, "main.c" after.
            title = d.windowTitle().toStdString();
            designer_test::grab(d, std::string("designer_code_") + flag + ".png");
            d.reject();
        });
        frame->GenerateCode(res, language);
        // The paths stand in single quotes because the command goes through a shell. The tool's
        // output must equal both the dialog's text and the saved file byte for byte.
        const auto gen = designer_test::runCommand("'" ORVEXWS_FORMTOOL "' gen --lang " + std::string(flag) + " '" +
                                                   path.string() + "' MAIN");
        ASSERT_EQ(gen.status, 0);
        EXPECT_NE(gen.output.find("btnQuit"), std::string::npos);
        EXPECT_EQ(shown, gen.output);
        EXPECT_EQ(readFile(saveTo), gen.output);
        EXPECT_EQ(title, std::string(language == kLangC ? "C code: " : "Basic code: ") + "main" + suffix);
        EXPECT_EQ(shell.choices.back().defaultSuffix, flag);
    }
    // Checks the main.c saved in the C round without producing an object file. Two kinds of
    // warning are let through and any other one given fails; 2>&1 puts the compiler's messages
    // into the failure text.
    const auto cc = designer_test::runCommand(
        "gcc -fsyntax-only -std=gnu17 -Wno-implicit-int -Wno-unused-variable -Werror -I'" ORVEXWS_HOST_API_DIR "' '" +
        (dir / "main.c").string() + "' 2>&1");
    EXPECT_EQ(cc.status, 0) << cc.output;
}

TEST_F(DesignerDialogs, CodeGoesToTheHostThroughATemporaryFileOrTheSavedOne)
{
    OpenMain();
    // Built directly rather than through GenerateCode, so nothing blocks and the test can call
    // Save and SendToHost step by step. As a local it is destroyed before TearDown closes the
    // frame.
    CDlgCode d(frame, shell, "int main;\n", "MAIN.c", kLangC);
    // The host lists the file: No sends nothing.
    host.answer = 0;
    shell.answers = {Answer::No};
    EXPECT_FALSE(d.SendToHost());
    EXPECT_EQ(host.commands, (std::vector<std::string>{"FileList MAIN.c ( NOTYPE "}));
    EXPECT_EQ(shell.asked, (std::vector<std::string>{"The host has a file MAIN.c already. Replace it?"}));
    EXPECT_TRUE(host.sent.empty());
    // Not there: no question, and a file of its own that is gone afterwards, each time.
    host.answer = 1;
    // Two rounds show that a send leaves nothing behind for the next. The bytes can be compared
    // only because the fake read them during the send.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(d.SendToHost());
        ASSERT_EQ(host.sent.size(), size_t(i + 1));
        EXPECT_EQ(host.sent.back().hostName, "MAIN.c");
        EXPECT_EQ(host.sent.back().bytes, "int main;\n");
        EXPECT_FALSE(std::filesystem::exists(host.sent.back().local));
    }
    // Each unsaved send uses a temporary name of its own.
    EXPECT_NE(host.sent[0].local, host.sent[1].local);
    // Each send that went through says so.
    EXPECT_EQ(shell.asked.size(), 3u);
    EXPECT_EQ(shell.asked.back(), "The host has the file MAIN.c now.");
    // As news under the information icon; the replace question was no such box.
    EXPECT_EQ(shell.informed, std::vector<std::string>(2, "The host has the file MAIN.c now."));
    // Saved under another name: the send takes the saved file and its name.
    const auto saved = dir / "other.c";
    shell.chosen = {saved.string()};
    ASSERT_TRUE(d.Save());
    ASSERT_TRUE(d.SendToHost());
    EXPECT_EQ(host.sent.back().local, saved.string());
    EXPECT_EQ(host.sent.back().hostName, "other.c");
    EXPECT_EQ(host.commands.back(), "FileList other.c ( NOTYPE ");
    // Unlike the temporary file, the user's saved file must still be there after the send.
    EXPECT_TRUE(std::filesystem::exists(saved));
    // The resource file goes under its own name.
    frame->SendResourceFile();
    EXPECT_EQ(host.sent.back().local, path.string());
    EXPECT_EQ(host.sent.back().hostName, "forms.rc");
    EXPECT_EQ(host.sent.back().bytes, readFile(path));
    EXPECT_FALSE(host.sent.back().bytes.empty());
    EXPECT_EQ(shell.asked.back(), "The host has the file forms.rc now.");
    EXPECT_EQ(shell.informed.back(), "The host has the file forms.rc now.");
    // A name that would change the host's command line is refused before anything is asked.
    CDlgCode spaced(frame, shell, "int main;\n", "my main.c", kLangC);
    // Equal counts before and after show that the blank in the name stops the send ahead of both
    // the FileList command and the transfer.
    const size_t commands = host.commands.size(), sent = host.sent.size();
    EXPECT_FALSE(spaced.SendToHost());
    EXPECT_EQ(host.commands.size(), commands);
    EXPECT_EQ(host.sent.size(), sent);
    EXPECT_NE(shell.asked.back().find("my main.c cannot be a file name on the host"), std::string::npos) << shell.asked.back();
}

namespace {

// Types an entry of the menu editor: text, id name and level.
void typeEntry(CMenuDlg &d, const char *text, const char *idName, int level)
{
    // Typed key by key, as a user would, so the field raises its editing signals. Typing adds to
    // what the field holds, so the entry must still be blank.
    QTest::keyClicks(ctl<QLineEdit>(d, 1129), QString::fromUtf8(text));
    ctl<QComboBox>(d, 1131)->setEditText(QString::fromUtf8(idName));
    // Raises the level one step at a time from wherever the entry stands, so level counts from the
    // entry's present level, not from zero.
    for (int i = 0; i < level; ++i)
        d.ChangeLevel(1);
}

} // namespace

TEST_F(DesignerDialogs, MenuEditorRefusesEachFaultWithItsMessageAndSelectsTheEntry)
{
    frame->NewResourceFile();
    frame->NewMenuResource();
    std::string taken;
    // The new menu is the only resource that was added, so its name ends up in taken.
    frame->resFile()->ForEachRes([&](CQhRes &r) { taken = r.name; });
    ASSERT_FALSE(taken.empty());
    const std::string takenOtherCase = QString::fromStdString(taken).toLower().toStdString();
    // The entries as text, id name and level, the name given to the menu, the one message
    // expected, and the row that must be selected after the refusal.
    struct Case {
        std::vector<std::tuple<const char *, const char *, int>> entries;
        std::string menuName;
        std::string message;
        int entry;
    };
    // Each case passes the checks of the one before. A lone File needs an id name; with Open below
    // it, it does not, and the fault moves to the hyphen in "mnu-File". "mnu.File_1" is accepted,
    // so the jump from level 1 to 3 is refused next. The last two have good entries and a bad menu
    // name.
    const Case cases[] = {
        {{{"File", "", 0}}, "Other", std::string(LoadDesignerString(kStrMenuNeedsIdName)), 0},
        {{{"File", "", 0}, {"Open", "mnu-File", 1}}, "Other", std::string(LoadDesignerString(kStrMenuBadIdName)), 1},
        {{{"File", "", 0}, {"Open", "mnu.File_1", 1}, {"Deep", "ID_DEEP", 3}}, "Other",
         std::string(LoadDesignerString(kStrMenuBadLevel)), 2},
        // The name of another menu of the file (resource names know no case), or none at all.
        {{{"File", "ID_FILE", 0}}, takenOtherCase, NameRefusal(NameCheck::Duplicate, takenOtherCase), 0},
        {{{"File", "ID_FILE", 0}}, "", NameRefusal(NameCheck::Empty, ""), 0},
    };
    for (const Case &c : cases) {
        CMenuDlg d(frame, shell, frame->resFile(), MenuKind::Bar, nullptr, {}, "Menu_1");
        d.show();
        ctl<QLineEdit>(d, 1032)->setText(QString::fromStdString(c.menuName));
        for (size_t i = 0; i < c.entries.size(); ++i) {
            // The editor starts with one entry, so only the later ones are appended.
            if (i)
                d.Append();
            // A new entry may begin indented. Going far down relies on the level stopping at 0, so
            // that typeEntry then reaches exactly the level in the table.
            d.ChangeLevel(-9);
            typeEntry(d, std::get<0>(c.entries[i]), std::get<1>(c.entries[i]), std::get<2>(c.entries[i]));
        }
        // Starts from the first row, so a current row of 1 or 2 afterwards can only come from
        // accept pointing at the faulty entry.
        d.SelectEntry(0);
        shell.asked.clear();
        d.accept();
        // accept has returned without closing the dialog with success: 0 is QDialog's result for
        // not accepted.
        EXPECT_EQ(d.result(), 0) << c.message;
        EXPECT_EQ(shell.asked, (std::vector<std::string>{c.message}));
        EXPECT_EQ(ctl<QListWidget>(d, 1001)->currentRow(), c.entry) << c.message;
        EXPECT_EQ(ctl<QLineEdit>(d, 1129)->text().toStdString(), std::get<0>(c.entries[size_t(c.entry)]));
    }
}

TEST_F(DesignerDialogs, MenuEditorMakesNoMenuForOneEmptyEntryAndSavesARealOneThatReadsBack)
{
    frame->NewResourceFile();
    frame->NewDialogResource();
    CQhRes *res = frame->resFile()->GetCurrentRes();
    // Counts by adding the comparison's result, 1 for each menu and 0 for any other resource.
    auto menus = [&] {
        int n = 0;
        frame->resFile()->ForEachRes([&](CQhRes &r) { n += r.kind == ResKind::Menu; });
        return n;
    };
    // Accepts the editor untouched. Its single blank entry must produce neither a menu resource
    // nor a menu name on the form.
    WhenOpens<CMenuDlg>([](CMenuDlg &d) { d.accept(); });
    frame->EditFormMenu(false);
    EXPECT_EQ(menus(), 0);
    EXPECT_TRUE(res->editor->menuName.empty());

    WhenOpens<CMenuDlg>([](CMenuDlg &d) {
        // rfind with position 0 can match only at the start, so this tests for the prefix "Menu_"
        // whatever number follows.
        EXPECT_EQ(ctl<QLineEdit>(d, 1032)->text().toStdString().rfind("Menu_", 0), 0u);
        ctl<QLineEdit>(d, 1032)->setText("Main");
        typeEntry(d, "&File", "", 0);
        d.Append();
        typeEntry(d, "&Open", "ID_OPEN", 1);
        ctl<QCheckBox>(d, 1141)->setChecked(true);
        ctl<QComboBox>(d, 1144)->setCurrentIndex(ctl<QComboBox>(d, 1144)->findText("O"));
        // Inserting before an item keeps its keys.
        d.Insert();
        // Level 0 adds no step, yet the saved entry is checked for level 1: the inserted entry
        // takes over the level of &Open, before which it stands.
        typeEntry(d, "&New", "ID_NEW", 0);
        // Append goes to the end, not behind the current entry: with &New current at row 1, the
        // separator lands at row 3, after &Open.
        d.Append();
        ctl<QCheckBox>(d, 1145)->setChecked(true);
        EXPECT_EQ(ctl<QListWidget>(d, 1001)->item(3)->text(), QString(4, QChar(0xB7)) + "-");
        EXPECT_FALSE(ctl<QLineEdit>(d, 1129)->isEnabled());
        d.Append();
        typeEntry(d, "E&xit", "ID_EXIT", 0);
        ctl<QCheckBox>(d, 1142)->setChecked(true);
        ctl<QComboBox>(d, 1144)->setCurrentIndex(ctl<QComboBox>(d, 1144)->findText("F4"));
        designer_test::grab(d, "designer_menu_editor.png");
        d.accept();
    });
    frame->EditFormMenu(false);
    ASSERT_EQ(menus(), 1);
    EXPECT_EQ(res->editor->menuName, "Main");
    const auto saved = dir / "menus.rc";
    // A new file has no path yet, so the save asks for one and takes it from this queue.
    shell.chosen = {saved.string()};
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    const std::string text = readFile(saved);
    EXPECT_NE(text.find("HMENU \"Main\""), std::string::npos) << text;
    EXPECT_NE(text.find("MENUITEM SEPARATOR"), std::string::npos) << text;

    // Reads the file with a second, independent object, so the checks see what was written and not
    // what the frame still holds in memory.
    CQhResFile back(saved.string());
    ASSERT_TRUE(back.Load());
    back.ParseForEditing();
    const CQhRes *menu = nullptr;
    back.ForEachRes([&](const CQhRes &r) {
        if (r.kind == ResKind::Menu)
            menu = &r;
    });
    ASSERT_TRUE(menu && menu->menu);
    const CQhRes *edited = nullptr;
    frame->resFile()->ForEachRes([&](const CQhRes &r) {
        if (r.kind == ResKind::Menu)
            edited = &r;
    });
    EXPECT_EQ(menu->menu->items, edited->menu->items);
    const auto &items = menu->menu->items;
    // The comparison above shows only that file and editor agree. The fields are checked one by
    // one as well, in case both hold the same wrong value.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, "&File");
    EXPECT_EQ(items[0].id, 0x4000);
    EXPECT_EQ(items[1].text, "&New");
    EXPECT_EQ(items[1].level, 1);
    EXPECT_EQ(items[1].flags, 0u);
    EXPECT_EQ(items[2].idName, "ID_OPEN");
    // The key chosen before the insertion is still on &Open, which moved from row 1 to row 2, and
    // the inserted &New has none.
    EXPECT_EQ(items[2].flags, kKeyCtrl | 'O');
    EXPECT_EQ(items[3].flags, kMenuSeparator);
    EXPECT_EQ(items[4].flags, kKeyShift | 0x110u);
    // With &File at 0x4000, 0x4003 fits one id for each of the four real entries, the separator
    // taking none.
    EXPECT_EQ(items[4].id, 0x4003);
}

namespace {

// The image-list dialog as a user answers it: with `newList` a new list of that name holding
// two images first, then the list at `list` of the combo box and its image `image` chosen.
std::function<void(ImageListDialog &)> pickImage(const char *newList, int list, int image)
{
    // Captures by value, because the function runs only when the dialog opens, long after
    // pickImage has returned.
    return [=](ImageListDialog &lists) {
        if (newList) {
            // Image files that are there: the dialog takes no other.
            const auto dir = designer_test::scratchDir();
            for (const char *name : {"open.ico", "save.ico"})
                designer_test::writeFile(dir / name, "icon");
            // Armed before Run, since Run opens the prompt and would otherwise wait for an answer.
            // The same holds for each image below.
            designer_test::answerNextPrompt(newList);
            lists.Run(ImageListDialog::kNewList);
            for (const char *name : {"open.ico", "save.ico"}) {
                designer_test::answerNextPrompt((dir / name).string());
                lists.Run(ImageListDialog::kAddImage);
            }
        }
        auto *box = named<QComboBox>(lists, "lists");
        box->setCurrentIndex(list);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it
        // is emitted by hand. The image row is set afterwards, once the list has been chosen.
        emit box->activated(list);
        named<QListWidget>(lists, "images")->setCurrentRow(image);
        lists.accept();
    };
}

// An image list is one of the form's controls and is found by type and name. 0 means there is
// none, so callers check for it before comparing ids.
int32_t listId(const FormEditState &state, const std::string &name)
{
    for (const ControlRec &c : state.form.controls)
        if (c.type == kCodeImageList && c.name == name)
            return c.id;
    return 0;
}

} // namespace

TEST_F(DesignerDialogs, MenuEditorPicksImagesFromTheFormsImageListsAndTheSavedMenuReadsBack)
{
    frame->NewResourceFile();
    frame->NewDialogResource();
    FormEditState &state = *frame->resFile()->GetCurrentRes()->editor;
    WhenOpens<CMenuDlg>([&](CMenuDlg &d) {
        typeEntry(d, "&Open", "ID_OPEN", 0);
        ASSERT_TRUE(ctl<QPushButton>(d, 1156)->isEnabled());
        // A menu without a list takes the one chosen.
        WhenOpens<ImageListDialog>(pickImage("Icons", 0, 1));
        // ChooseImage(0) fills field 1154 and ChooseImage(1) field 1155; both show the image's
        // index within the list, or -1 for none.
        d.ChooseImage(0);
        EXPECT_EQ(ctl<QLineEdit>(d, 1154)->text(), "1");
        EXPECT_EQ(named<QLabel>(d, "imageList")->text(), "Icons");
        EXPECT_TRUE(shell.asked.empty());
        // Another list asks first; No leaves the menu's list and the entry as they were.
        WhenOpens<ImageListDialog>([&](ImageListDialog &lists) {
            EXPECT_EQ(named<QComboBox>(lists, "lists")->currentText(), "Icons");
            // pickImage only builds the function, so it is called on the open dialog here. "Other"
            // becomes the second list, hence index 1.
            pickImage("Other", 1, 1)(lists);
        });
        shell.answers = {Answer::No};
        d.ChooseImage(1);
        EXPECT_EQ(shell.asked, (std::vector<std::string>{std::string(LoadDesignerString(kStrMenuReplaceImages))}));
        EXPECT_EQ(ctl<QLineEdit>(d, 1155)->text(), "-1");
        EXPECT_EQ(named<QLabel>(d, "imageList")->text(), "Icons");
        WhenOpens<ImageListDialog>(pickImage(nullptr, 0, 0));
        d.ChooseImage(1);
        EXPECT_EQ(ctl<QLineEdit>(d, 1155)->text(), "0");
        // A separator has no images.
        d.Append();
        ctl<QCheckBox>(d, 1145)->setChecked(true);
        EXPECT_FALSE(ctl<QPushButton>(d, 1156)->isEnabled());
        shell.asked.clear();
        d.accept();
    });
    frame->EditFormMenu(false);
    EXPECT_TRUE(shell.asked.empty()); // the form had no list of its own
    const int32_t icons = listId(state, "Icons");
    ASSERT_NE(icons, 0);
    // Refusing "Other" for the menu did not undo its creation: the list stays on the form, and the
    // second half of the test uses it.
    ASSERT_NE(listId(state, "Other"), 0);
    // The form had no list of its own, so it took over the menu's without a question; value1 holds
    // that list's control id.
    EXPECT_EQ(state.form.form.extra.value1, icons);
    EXPECT_TRUE(state.modified);

    const auto saved = dir / "images.rc";
    shell.chosen = {saved.string()};
    ASSERT_TRUE(frame->SaveFiles(kSaveResource | kSavePlain));
    const std::string text = readFile(saved);
    EXPECT_NE(text.find("MENUITEM \"&Open\", ID_OPEN, 1, 0"), std::string::npos) << text;
    CQhResFile back(saved.string());
    ASSERT_TRUE(back.Load());
    back.ParseForEditing();
    const CQhRes *menu = nullptr, *edited = nullptr;
    back.ForEachRes([&](const CQhRes &r) { menu = r.kind == ResKind::Menu ? &r : menu; });
    frame->resFile()->ForEachRes([&](const CQhRes &r) { edited = r.kind == ResKind::Menu ? &r : edited; });
    ASSERT_TRUE(menu && menu->menu && edited);
    EXPECT_EQ(menu->menu->items, edited->menu->items);
    ASSERT_EQ(menu->menu->items.size(), 2u);
    EXPECT_EQ(menu->menu->items[0].image1, 1);
    EXPECT_EQ(menu->menu->items[0].image2, 0);

    // The form's own list now differs from the one chosen for its menu: OK asks, No keeps
    // the editor open and the form's list, Yes gives the form the menu's list.
    WhenOpens<CMenuDlg>([&](CMenuDlg &d) {
        EXPECT_EQ(named<QLabel>(d, "imageList")->text(), "Icons");
        // Answers the replace question that ChooseImage raises, since "Other" differs from the
        // menu's present list. The question on OK needs an answer of its own below.
        shell.answers = {Answer::Yes};
        WhenOpens<ImageListDialog>(pickImage(nullptr, 1, 0));
        d.ChooseImage(0);
        EXPECT_EQ(named<QLabel>(d, "imageList")->text(), "Other");
        shell.asked.clear();
        shell.answers = {Answer::No};
        d.accept();
        EXPECT_EQ(shell.asked, (std::vector<std::string>{DesignerStringWith(kStrMenuOtherImages, state.form.form.name)}));
        EXPECT_EQ(d.result(), 0);
        EXPECT_TRUE(d.isVisible());
        shell.answers = {Answer::Yes};
        // The refused accept above left the dialog running, so this second one is what closes it
        // and lets EditFormMenu return.
        d.accept();
    });
    frame->EditFormMenu(false);
    EXPECT_EQ(state.form.form.extra.value1, listId(state, "Other"));
    CQhRes *menuRes = resNamed(*frame, state.menuName);
    ASSERT_TRUE(menuRes && menuRes->menu);
    EXPECT_EQ(menuRes->menu->items[0].image1, 0);

    // A menu resource opened from the resource view has no owner and no image lists.
    WhenOpens<CMenuDlg>([](CMenuDlg &d) {
        EXPECT_FALSE(ctl<QPushButton>(d, 1156)->isEnabled());
        d.reject();
    });
    frame->EditMenuResource(menuRes);
}

// The fake's onCreate closes the form from inside the creation of the button. The designer must
// note that, finish making the form, and only then close it and clear its live numbers, all before
// trigger returns.
TEST_F(DesignerDialogs, TestRunClosedWhileItsControlsAreMadeEndsOnceTheFormIsComplete)
{
    // Making a control may serve the user's input (a picture fetched from the host), so the
    // form's Esc can come before the last control is made.
    frame->NewResourceFile();
    frame->NewDialogResource();
    FormEditState &state = *frame->resFile()->GetCurrentRes()->editor;
    for (int code : {kCodeText, kCodePush})
        AddNewControl(state, frame->ids(), code, {10, 10, 60, 24});
    host.gui.onCreate = [this](const std::string &what) {
        // exchange empties ended before the call, so the form is closed once even if the callback
        // leads back here. It also needs the form to be watched before its controls are made, or
        // ended would still be empty.
        if (what.rfind("button", 0) == 0 && host.ended)
            std::exchange(host.ended, nullptr)();
    };
    frame->UpdateCommands();
    frame->commandAction(kIdTestRun)->trigger();
    EXPECT_FALSE(frame->testing());
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(host.closed, (std::vector<int>{1}));
    EXPECT_EQ(state.form.form.liveId, 0);
    // Checks the very control whose creation brought the close: its live number must be cleared
    // too.
    EXPECT_EQ(state.form.controls.back().liveId, 0);
}

TEST_F(DesignerDialogs, TestRunMakesTheFormLiveAndGivesTheDesignerBackWhenItCloses)
{
    frame->NewResourceFile();
    frame->NewDialogResource();
    CQhRes *res = frame->resFile()->GetCurrentRes();
    FormEditState &state = *res->editor;
    state.form.form.style |= 0x800; // centred
    state.form.form.text = "Live";
    for (int code : {kCodeLabel, kCodeTree, kCodeHScroll, kCodeListView, kCodeText, kCodePush, kCodePush})
        AddNewControl(state, frame->ids(), code, {10, 10, 60, 24});
    // The last of the two push buttons becomes the default one, which must get the focus when the
    // form is up.
    state.form.controls.back().style |= kBsDefPushButton;
    frame->UpdateCommands();
    ASSERT_TRUE(frame->commandAction(kIdTestRun)->isEnabled());
    frame->commandAction(kIdTestRun)->trigger();
    ASSERT_TRUE(frame->testing());
    EXPECT_FALSE(frame->isEnabled());
    // A reference, so it follows the recording as it goes on and is emptied by the clear before
    // the preview.
    const auto &calls = host.gui.calls;
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "mode 1,1");
    // The centred form is created at -1,-1 instead of at its own position.
    EXPECT_EQ(calls[1].rfind("form -1 -1,-1 ", 0), 0u) << calls[1];
    EXPECT_NE(calls[1].find(" Live -> 1"), std::string::npos);
    int created = 0;
    // The recorder writes " -> " and a number for each thing created, so this counts creations and
    // skips calls such as mode and focus.
    for (const auto &c : calls)
        created += c.find(" -> ") != std::string::npos;
    EXPECT_EQ(created, 5); // the form, the label, the text box, two buttons
    // The tree is among the kinds left out of a test run, and a live number of 0 marks a control
    // that was not made.
    EXPECT_EQ(state.form.controls[1].liveId, 0);
    const int defaultButton = state.form.controls.back().liveId;
    EXPECT_EQ(calls.back(), "focus " + std::to_string(defaultButton));
    ASSERT_TRUE(host.ended);
    host.ended();
    EXPECT_FALSE(frame->testing());
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(host.closed, (std::vector<int>{1}));
    EXPECT_EQ(state.form.form.liveId, 0);
    // Without the remote GUI's executor there is no test run, but a preview without a host.
    host.executor = false;
    // The actions keep their state until they are updated, so the change in the host shows only
    // after this.
    frame->UpdateCommands();
    EXPECT_FALSE(frame->commandAction(kIdTestRun)->isEnabled());
    ASSERT_TRUE(frame->commandAction(kIdPreview)->isEnabled());
    host.gui.calls.clear();
    frame->commandAction(kIdPreview)->trigger();
    EXPECT_TRUE(frame->testing());
    // The earlier test run asked for creators without the preview flag, so only this run is
    // counted.
    EXPECT_EQ(host.previews, 1);
    EXPECT_EQ(host.gui.calls.back(), "focus " + std::to_string(state.form.controls.back().liveId));
    // This is the preview's own callback, which took the place of the test run's when the new form
    // was watched.
    host.ended();
    EXPECT_TRUE(frame->isEnabled());
}
