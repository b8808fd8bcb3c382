// The phone book, dial and dialing dialogs offscreen on a scripted call driver: what the modem
// is given, the elapsed time, Cancel while dialing, the book's columns and what it keeps on
// disk. Grabs in <build>/grabs.
#include "serial/ui/CDialAgenda.h"
#include "DialogDriver.h"
#include "serial/ui/CDialerDlg.h"
#include "serial/ui/CDialing.h"
#include "serial/ui/DialDialogs.h"
#include "serial/ui/CDialingPropsDlg.h"
#include "serial/ui/ModemDialer.h"

#include "support/LibraryBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace serial::ui {
namespace {

namespace pb = serial::phonebook;

// Every box the dialogs show, answered from a script by the start of its text.
struct Boxes {
    // Full texts in the order the boxes came up, so a test can check both how often and in which
    // order it was asked.
    std::vector<std::string> shown;
    // Pairs of a text's beginning and the button to answer with. The first pair that fits wins, so
    // a longer beginning has to stand before a shorter one it contains.
    std::vector<std::pair<std::string, int>> answers;
};
// The box handler is a plain function and cannot carry a fixture with it, so it finds the script
// of the running test here.
Boxes *g_boxes = nullptr;

// A box without a scripted answer gets No if it is a yes/no question and OK otherwise. A test that
// needs a Yes or a Retry must therefore script it, and an unexpected question does not leave the
// test hanging in a modal box.
int answerBox(const std::string &text, unsigned type, unsigned)
{
    g_boxes->shown.push_back(text);
    for (const auto &[start, answer] : g_boxes->answers)
        if (text.rfind(start, 0) == 0)
            return answer;
    return (type & 0xF) == msgbox::kYesNo ? msgbox::kIdNo : msgbox::kIdOk;
}

class ScriptedBackend final : public DialerBackend {
public:
    std::vector<std::string> deviceNames() override { return {"Fake modem", "Second modem"}; }
    DialLocation currentLocation() override { return {"Home", 34, "91", "No card"}; }
    std::vector<Country> countries() override { return {{"Spain", 34}, {"United States", 1}}; }
    // Stands in for the system's address translation: an X anywhere makes the number undialable,
    // and otherwise digits and plus signs are kept. "+34 (91) 555 0100" is displayed unchanged and
    // dialed as "+34915550100". On a refusal both output strings are left as the caller passed
    // them.
    bool translate(const std::string &address, const std::string &device, std::string &displayable,
                   std::string &dialable) override
    {
        lastAddress = address;
        lastDevice = device;
        if (address.find('X') != std::string::npos)
            return false;
        displayable = address;
        dialable.clear();
        for (char c : address)
            if (std::isdigit(uint8_t(c)) || c == '+')
                dialable += c;
        return true;
    }
    // Records what it was given, then blocks like a real call until the time is up, a test sets
    // `finish`, or the dialog asks for an abort.
    bool dial(const pb::CDialEntry &entry, pb::DeviceRecord *device, DialProgress &progress,
              const std::string &dialable, const std::string &displayable) override
    {
        ++calls;
        dialed = dialable;
        dialedEntry = entry;
        dialedConfig = device ? device->config : "no record";
        // Written after the old value was recorded, so a test can tell what the call was given
        // from what it left behind.
        if (device)
            device->config = configAfterCall;
        progress.showStatus(0, "Dialing " + displayable);
        QElapsedTimer t;
        t.start();
        // Events are processed inside the loop, since the dialog's timer and its Cancel button
        // would otherwise stand still during the call. `during` runs after each round and may
        // press buttons or set `finish`.
        while (t.elapsed() < callMs && !finish && !progress.abortRequested()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (during)
                during(t.elapsed(), progress);
        }
        // `calls` was already raised for this call: with failingCalls = 1 the first call gives 1 >
        // 1, a failure, and the second 2 > 1, a connection. An abort counts as no connection in
        // either case.
        return connects && calls > failingCalls && !progress.abortRequested();
    }
    uint64_t elapsedMs() override { return 0; }
    // Uses the same count as dial(), so the failure text is there after a failing call and gone
    // after one that was let through.
    std::string lastFailure() override { return calls <= failingCalls ? failure : std::string(); }

    std::string lastAddress, lastDevice, dialed;
    pb::CDialEntry dialedEntry;
    std::string dialedConfig;                   // of the device record the call was given
    std::string configAfterCall = "after call"; // what the call leaves in it
    int calls = 0;
    int callMs = 100;
    bool connects = true;
    int failingCalls = 0; // the first calls end with this failure
    std::string failure;
    bool finish = false; // the call's outcome came
    std::function<void(qint64, DialProgress &)> during;
};

std::filesystem::path grabs()
{
    const std::filesystem::path folder = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(folder);
    return folder;
}

void grab(QWidget &w, const char *name)
{
    // Fails the test without ending it when the picture cannot be drawn or saved.
    EXPECT_TRUE(w.grab().save(QString::fromStdString((grabs() / name).string())));
}

class DialDialogs : public ::testing::Test {
protected:
    // Each test works in a folder of its own name, emptied first, so a phone book left by an
    // earlier run cannot change the outcome.
    void SetUp() override
    {
        g_boxes = &boxes;
        old = SetLibraryBoxHandler(&answerBox);
        const char *data = std::getenv("XDG_DATA_HOME");
        folder = std::filesystem::path(data ? data : "/tmp") / "books" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The handler is put back before the pointer is cleared, because answerBox() uses g_boxes
        // without a check.
        SetLibraryBoxHandler(old);
        g_boxes = nullptr;
    }
    // Runs `act` once the dialog that is modal now is shown.
    static void whenModal(const std::function<void(QWidget *)> &act)
    {
        // Has to be called before the click that opens the dialog, since that click does not
        // return until the dialog closes. The timer then fires in the dialog's own event loop.
        // `act` may get a null pointer if no modal dialog came up.
        QTimer::singleShot(50, [act] { act(QApplication::activeModalWidget()); });
    }
    // The single device record has the same name as the modem in entry(), so calls made from this
    // book find a configuration, "cfg", to start with.
    pb::PhoneBook book(std::initializer_list<pb::CDialEntry> entries)
    {
        pb::PhoneBook b;
        b.entries = entries;
        b.devices = {{"Fake modem", "cfg"}};
        return b;
    }

    Boxes boxes;
    LibraryBoxHandler old = nullptr;
    ScriptedBackend backend;
    std::filesystem::path folder;
};

// Country 34 and area 91 are those of the backend's current location, and the country code is in
// use, so the number is offered in its full form.
pb::CDialEntry entry(std::string name, std::string phone)
{
    pb::CDialEntry e;
    e.name = std::move(name);
    e.phone = std::move(phone);
    e.deviceName = "Fake modem";
    e.countryCode = 34;
    e.areaCode = "91";
    e.useCountryCode = 1;
    return e;
}

TEST_F(DialDialogs, TheModemGetsTheCanonicalAddressOrTheNumberAsTyped)
{
    const pb::CDialEntry e = entry("Head office", "555 0100");
    CDialerDlg dlg(&e, false, false, false, backend, DialOptions{.allowQcom = true, .deviceRecord = {}}, CDialerDlg::kEntryTemplate,
                   nullptr);
    // The timer fires once DoModal() runs its event loop, so these checks see the open dialog. The
    // lambda has to end by closing it, or DoModal() would not return.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_EQ(backend.lastAddress, "+34 (91) 555 0100");
        EXPECT_EQ(dlg.GetDlgItemText(CDialerDlg::kDisplay), "+34 (91) 555 0100");
        EXPECT_TRUE(dlg.GetDlgItem(app::ui::IDOK)->isEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(CDialerDlg::kQcom)->isVisible());
        grab(dlg, "serial_dial_entry.png");
        // With the box unticked, country and area no longer go into the address: "+34 (91) 555
        // 0100" becomes "555 0100", and the area field is switched off.
        dlg.item<QCheckBox>(CDialerDlg::kUseCountry)->click();
        EXPECT_EQ(backend.lastAddress, "555 0100");
        EXPECT_FALSE(dlg.GetDlgItem(CDialerDlg::kArea)->isEnabled());
        // A number the modem cannot dial leaves OK off and the display empty.
        dlg.item<QLineEdit>(CDialerDlg::kNumber)->setText("555 X");
        EXPECT_EQ(dlg.GetDlgItemText(CDialerDlg::kDisplay), "");
        EXPECT_FALSE(dlg.GetDlgItem(app::ui::IDOK)->isEnabled());
        dlg.item<QLineEdit>(CDialerDlg::kNumber)->setText("555 0199");
        app::ui::dialogtest::clickButton(dlg, app::ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    // The last number typed, "555 0199", without its space. No +34 in front, as the country code
    // is still switched off.
    EXPECT_EQ(backend.dialed, "5550199");
    EXPECT_EQ(dlg.CopyEntry().useCountryCode, 0u);
    EXPECT_TRUE(dlg.IsConnected());
}

TEST_F(DialDialogs, DialAtOnceWithoutANumberAsksForOne)
{
    const pb::CDialEntry e = entry("Nobody", "");
    CDialerDlg dlg(&e, true, false, false, backend, {}, CDialerDlg::kEntryTemplate, nullptr);
    // The second constructor argument asks for dialing at once, but with an empty number the
    // dialog stays open and puts the focus on the number field. The delay gives it time to get
    // there.
    QTimer::singleShot(100, &dlg, [&] {
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dlg.GetDlgItem(CDialerDlg::kNumber));
        EXPECT_FALSE(dlg.GetDlgItem(CDialerDlg::kQcom)->isVisible());
        app::ui::dialogtest::clickButton(dlg, app::ui::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), app::ui::IDCANCEL);
    EXPECT_EQ(backend.calls, 0);
}

TEST_F(DialDialogs, ElapsedTimeCountsWhileTheModemDials)
{
    backend.callMs = 8000;
    std::vector<std::string> seen;
    bool grabbed = false;
    backend.during = [&](qint64 ms, DialProgress &progress) {
        // The call's progress object is the dialing dialog itself. The cast to a reference throws
        // if that should change.
        auto &d = dynamic_cast<CDialing &>(progress);
        const std::string text = d.GetDlgItemText(CDialing::kElapsed);
        // Collects each new text of the elapsed field once, skipping the empty field at the start.
        // A "00:00" would be collected too and make the comparison below fail.
        if (seen.empty() ? !text.empty() : text != seen.back())
            seen.push_back(text);
        // Taken between 1.5 seconds and the second change of the text, so the picture shows a
        // running time.
        if (seen.size() == 1 && ms > 1500 && !grabbed) {
            grabbed = true;
            grab(d, "serial_dialing.png");
        }
        // Ends the call as soon as two different times were seen. The 8 seconds of callMs are just
        // an upper bound.
        backend.finish = seen.size() == 2;
    };
    const pb::CDialEntry e = entry("Head office", "555 0100");
    CDialing dialing(e, nullptr, "+34 (91) 555 0100", "34915550100", backend, false, nullptr);
    EXPECT_EQ(dialing.DoModal(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"00:01", "00:02"}));
    EXPECT_EQ(backend.dialed, "34915550100");
}

TEST_F(DialDialogs, CancelWhileDialingEndsTheDialogAfterTheAttempt)
{
    backend.callMs = 5000;
    // Cancel asks before it gives up the call. Without this line the box would be answered No and
    // the call would go on.
    boxes.answers = {{DialText(kMsgCancelDialing), msgbox::kIdYes}};
    const pb::CDialEntry e = entry("Head office", "555 0100");
    CDialerDlg dlg(&e, false, false, false, backend, {}, CDialerDlg::kEntryTemplate, nullptr);
    bool pressed = false;
    backend.during = [&](qint64 ms, DialProgress &) {
        // `during` runs on every round of the call, so the flag keeps Cancel from being pressed
        // again. The 300 ms make sure the call is under way by then.
        if (ms > 300 && !pressed) {
            pressed = true;
            app::ui::dialogtest::clickButton(dlg, app::ui::IDCANCEL);
        }
    };
    // The OK click starts the call and does not return before it ends. Cancel is pressed from
    // inside it, through `during`.
    QTimer::singleShot(0, &dlg, [&] { app::ui::dialogtest::clickButton(dlg, app::ui::IDOK); });
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_TRUE(dlg.IsAborted());
    // One call was begun and none followed the abort.
    EXPECT_EQ(backend.calls, 1);
}

TEST_F(DialDialogs, BookInSelectModeDoubleClickIsOkAndPlacesNoCall)
{
    const auto file = folder / "QWS_Phones.dat";
    pb::savePhoneBook(file, book({entry("Head office", "555 0100"), entry("Branch", "555 0200")}));
    // The second true is what puts the book in select mode: Dial is hidden and OK is shown in its
    // place.
    CDialAgenda agenda(file, nullptr, true, true, false, backend, {}, nullptr);
    QTimer::singleShot(0, &agenda, [&] {
        auto *list = agenda.item<QTreeWidget>(CDialAgenda::kList);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->columnCount(), 2);
        EXPECT_EQ(list->topLevelItemCount(), 2);
        EXPECT_FALSE(agenda.GetDlgItem(CDialAgenda::kDial)->isVisible());
        EXPECT_TRUE(agenda.GetDlgItem(app::ui::IDOK)->isVisible());
        EXPECT_FALSE(agenda.GetDlgItem(CDialAgenda::kLocalPhone)->isVisible());
        grab(agenda, "serial_phone_book_select.png");
        QTreeWidgetItem *row = list->topLevelItem(1);
        // Sending the signal does not select the row by itself, so it is made current first, as a
        // real double click would have done.
        list->setCurrentItem(row);
        emit list->itemDoubleClicked(row, 0);
    });
    EXPECT_EQ(agenda.DoModal(), 1);
    // The chosen entry stays readable after the dialog has closed. Row 1 is "Branch", the second
    // entry saved.
    ASSERT_TRUE(agenda.CopySelectedEntry());
    EXPECT_EQ(agenda.CopySelectedEntry()->name, "Branch");
    EXPECT_EQ(backend.calls, 0);
}

TEST_F(DialDialogs, BookWithQcomShowsThreeColumnsAndCancelStillSaves)
{
    const auto file = folder / "QWS_Phones.dat";
    auto e = entry("Host", "555 0300");
    // One entry with the mark and one without, so the third column has to show both of its texts.
    e.qcom = 1;
    pb::savePhoneBook(file, book({e, entry("Plain", "555 0400")}));
    {
        AgendaOptions options;
        options.dial.allowQcom = true;
        options.threeColumns = true;
        options.clientIdText = "12345-00007";
        CDialAgenda agenda(file, nullptr, true, false, false, backend, options, nullptr);
        QTimer::singleShot(0, &agenda, [&] {
            auto *list = agenda.item<QTreeWidget>(CDialAgenda::kList);
            EXPECT_EQ(list->columnCount(), 3);
            EXPECT_EQ(list->topLevelItem(0)->text(2).toStdString(), DialText(kTextQcomYes));
            EXPECT_EQ(list->topLevelItem(1)->text(2).toStdString(), DialText(kTextQcomNo));
            EXPECT_EQ(agenda.GetDlgItemText(CDialAgenda::kClientId), "12345-00007");
            EXPECT_TRUE(agenda.GetDlgItem(CDialAgenda::kDial)->isVisible());
            grab(agenda, "serial_phone_book.png");
            // Close ends the dialog with 2, the Cancel result, yet the file is expected to hold
            // the column widths afterwards.
            app::ui::dialogtest::clickButton(agenda, CDialAgenda::kClose);
        });
        EXPECT_EQ(agenda.DoModal(), 2);
    }
    // The agenda went out of scope above, so the file is read after the dialog has finished with
    // it.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 2u);
    // The version is stored in the first two bytes, low byte first.
    EXPECT_EQ(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8, pb::kPhoneBookVersion);
    const pb::PhoneBook saved = pb::parsePhoneBook("saved", bytes);
    EXPECT_EQ(saved.entries.size(), 2u);
    // The list's column widths went into the header.
    ASSERT_GE(saved.header.widths.size(), 3u);
    EXPECT_GT(saved.header.widths[2], 0u);
}

TEST_F(DialDialogs, ChangingAnEntrysModemAsksOnceForTheOthers)
{
    const auto file = folder / "QWS_Phones.dat";
    pb::savePhoneBook(file, book({entry("A", "1"), entry("B", "2"), entry("C", "3")}));
    // The question names the old modem and the new one. Yes carries the change over to the other
    // entries that use the old one.
    boxes.answers = {{DialText(kMsgDeviceChanged, {"Fake modem", "Second modem"}), msgbox::kIdYes}};
    CDialAgenda agenda(file, nullptr, false, false, false, backend, {}, nullptr);
    QTimer::singleShot(0, &agenda, [&] {
        auto *list = agenda.item<QTreeWidget>(CDialAgenda::kList);
        list->setCurrentItem(list->topLevelItem(1));
        // Set up before Edit is clicked, because that click blocks until the entry's dialog is
        // closed.
        whenModal([](QWidget *w) {
            auto *dlg = dynamic_cast<CDialerDlg *>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->item<QComboBox>(CDialerDlg::kDevice)->setCurrentIndex(1);
            // Apply hands the change to the book, so the Cancel after it closes the dialog without
            // taking the change back.
            app::ui::dialogtest::clickButton(*dlg, CDialerDlg::kApply);
            app::ui::dialogtest::clickButton(*dlg, app::ui::IDCANCEL);
        });
        app::ui::dialogtest::clickButton(agenda, CDialAgenda::kEdit);
        app::ui::dialogtest::clickButton(agenda, CDialAgenda::kClose);
    });
    agenda.DoModal();
    // Three entries share the old modem, but the question is put once for all of them and not once
    // per entry.
    EXPECT_EQ(std::count(boxes.shown.begin(), boxes.shown.end(), boxes.answers[0].first), 1);
    const auto &entries = agenda.book().entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "B"); // the changed entry leads the book
    for (const auto &e : entries)
        EXPECT_EQ(e.deviceName, "Second modem") << e.name;
    // The new modem gets a device record too, placed before the one the book was saved with.
    EXPECT_EQ(agenda.book().devices.front().name, "Second modem");
    EXPECT_EQ(backend.calls, 0);
}

TEST_F(DialDialogs, AGivenEntryNotInTheBookIsOfferedBeforeItIsDialed)
{
    const auto file = folder / "QWS_Phones.dat";
    pb::savePhoneBook(file, book({entry("A", "1")}));
    const pb::CDialEntry given = entry("New office", "555 0900");
    // The offer names the entry, its number and the book's file. The answer fits only if all three
    // are in the text.
    boxes.answers = {{DialText(kMsgAddGiven, {given.name, given.phone, file.string()}), msgbox::kIdYes}};
    {
        CDialAgenda agenda(file, &given, true, false, false, backend, {}, nullptr);
        // No button is pressed here: a given entry is dialed without one, and the connection
        // closes the dialog with 1.
        EXPECT_EQ(agenda.DoModal(), 1);
        EXPECT_TRUE(agenda.IsConnected());
        ASSERT_FALSE(boxes.shown.empty());
        // The offer is the first box to come up, ahead of anything the call might have to say.
        EXPECT_EQ(boxes.shown.front(), boxes.answers[0].first);
        EXPECT_EQ(backend.calls, 1);
        EXPECT_EQ(backend.dialedEntry.name, "New office");
        EXPECT_EQ(agenda.book().entries.front().name, "New office");
    }
    // The call was set up from the book's record of the modem, and what it changed was kept.
    EXPECT_EQ(backend.dialedConfig, "cfg");
    // Read again from disk, since agenda.book() would not show whether the changed record was
    // saved.
    const pb::PhoneBook saved = pb::loadPhoneBook(file);
    ASSERT_FALSE(saved.devices.empty());
    EXPECT_EQ(saved.devices.front().config, "after call");
}

TEST_F(DialDialogs, ABusyLineIsSaidAndOfferedToBeDialledAgain)
{
    const auto file = folder / "QWS_Phones.dat";
    const pb::CDialEntry office = entry("Office", "555 0100");
    pb::savePhoneBook(file, book({office}));
    backend.failingCalls = 1;
    backend.failure = "The line is busy.";
    // The question and the reason for the failure share one box, on two lines. Answers are matched
    // by the start of the text, so the reason must be there for Retry to be given.
    const std::string question = DialText(kMsgRetryDial, {office.name, office.phone}) + "\n" + backend.failure;
    boxes.answers = {{question, msgbox::kIdRetry}};
    CDialAgenda agenda(file, &office, true, false, false, backend, {}, nullptr);
    EXPECT_EQ(agenda.DoModal(), 1);
    EXPECT_NE(std::find(boxes.shown.begin(), boxes.shown.end(), question), boxes.shown.end());
    // The first call fails with the busy line, Retry places the second, and that one connects.
    EXPECT_EQ(backend.calls, 2);
}

TEST_F(DialDialogs, ABrokenBookIsNeverWrittenOver)
{
    const auto file = folder / "QWS_Phones.dat";
    { std::ofstream(file, std::ios::binary) << std::string("\xC8\x00garbage", 9); }
    {
        AgendaOptions options;
        int offered = 0;
        // Returning no path means that no other book was picked. The agenda then still opens, and
        // Close ends it.
        options.chooseBook = [&](const AgendaOptions::BookChoice &) {
            ++offered;
            return std::optional<std::filesystem::path>();
        };
        CDialAgenda agenda(file, nullptr, true, false, false, backend, options, nullptr);
        QTimer::singleShot(100, &agenda, [&] { app::ui::dialogtest::clickButton(agenda, CDialAgenda::kClose); });
        agenda.DoModal();
        EXPECT_EQ(offered, 1);
    }
    std::ifstream in(file, std::ios::binary);
    // The length is given because the text has a zero byte in second place, where a plain C string
    // would end: 2 bytes and the 7 letters of "garbage" make 9.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), std::string("\xC8\x00garbage", 9));
    ASSERT_FALSE(boxes.shown.empty()); // the reader's error was shown
}

TEST_F(DialDialogs, ImportOffersTheOlderProgramsTextBookAndTakesItsEntries)
{
    const auto home = folder / "home";
    std::filesystem::create_directories(home / "orvexter");
    const auto oldBook = home / "orvexter" / "phones.cfg";
    // The stream is a temporary, closed at the end of this statement, so the book is complete on
    // disk before the import looks for it.
    std::ofstream(oldBook) << "DIAL \"Depot\" \"555 0300\"\n";
    const char *wasHome = std::getenv("HOME");
    // Copied, because the pointer from getenv may no longer hold the old value once setenv has
    // replaced it.
    const std::string keptHome = wasHome ? wasHome : "";
    ::setenv("HOME", home.c_str(), 1);
    const auto file = folder / "QWS_Phones.dat";
    pb::savePhoneBook(file, book({entry("Head office", "555 0100")}));
    boxes.answers = {{DialText(kMsgImport, {file.string()}), msgbox::kIdYes}};
    std::vector<AgendaOptions::BookChoice> offered;
    AgendaOptions options;
    options.chooseBook = [&](const AgendaOptions::BookChoice &c) {
        // Accepts whatever path is proposed, so the import succeeds only if the older book was
        // found under the new HOME.
        offered.push_back(c);
        return std::optional<std::filesystem::path>(c.start);
    };
    CDialAgenda agenda(file, nullptr, true, false, false, backend, options, nullptr);
    QTimer::singleShot(0, &agenda, [&] {
        app::ui::dialogtest::clickButton(agenda, CDialAgenda::kImport);
        auto *list = agenda.item<QTreeWidget>(CDialAgenda::kList);
        ASSERT_NE(list, nullptr);
        // "Head office" from the book itself and "Depot" from the imported file.
        EXPECT_EQ(list->topLevelItemCount(), 2);
        app::ui::dialogtest::clickButton(agenda, CDialAgenda::kClose);
    });
    agenda.DoModal();
    // Put back before the assertions below, as a failing ASSERT leaves the test at once and later
    // tests would run with the wrong HOME. A variable that was not set is removed again rather
    // than set empty.
    if (wasHome)
        ::setenv("HOME", keptHome.c_str(), 1);
    else
        ::unsetenv("HOME");
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].start, oldBook) << "the older book found is offered";
    EXPECT_EQ(offered[0].pattern, "*.cfg");
}

TEST(DialingPlace, TheAddressAsTheModemDialsItFromHere)
{
    // Here is country 34, area 91. A call within the country gets the long-distance prefix and the
    // area: 9, 93, 5550100. A call abroad gets the international prefix, country and area: 00, 1,
    // 212, 5550100.
    DialingPlace place;
    place.location = {"Here", 34, "91", ""};
    place.internationalPrefix = "00";
    place.longDistancePrefix = "9";
    const struct {
        const char *address;
        std::optional<std::string> dialled;
    } cases[] = {
        {"+34 (91) 555 0100", "5550100"},          // the same area: the number alone
        {"+34 (93) 555 0100", "9935550100"},       // another area of the country
        {"+1 (212) 555 0100", "0012125550100"},    // another country
        {"+44 20 7946 0000", "0044 20 7946 0000"}, // no area given: the rest as it stands
        {"555-0100", "5550100"},                   // typed without the country code
        {"T,9W555 0100", "T,9W5550100"},           // dial modifiers stay
        {"555 0100\rATH", std::nullopt},          // a CR would run a command on the modem
        {"555;0100", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto dialled = TranslateAddress(c.address, place);
        std::optional<std::string> expected = c.dialled;
        // The table keeps spaces for reading, while the result has none: "0044 20 7946 0000" is
        // compared as "00442079460000".
        if (expected)
            std::erase(*expected, ' ');
        EXPECT_EQ(dialled, expected) << c.address;
    }
}

TEST(DialingPlace, OutsideLinePrefixesAndPulseComeFirstOnlyForAddressesWithACountry)
{
    // The two prefixes are left at their defaults, which show in the results as 0 for long
    // distance and 00 for abroad. The parts follow in a fixed order: P for pulse, outside line,
    // prefix, area, number. So "8,0935550100" is "8,", 0, 93 and 5550100.
    DialingPlace place;
    place.location = {"Office", 34, "91", ""};
    place.outsideLocal = "9,";
    place.outsideLongDistance = "8,";
    const struct {
        bool pulse;
        const char *address;
        const char *dialled;
    } cases[] = {
        {false, "+34 (91) 555 0100", "9,5550100"},       // local: the local outside line
        {false, "+34 (93) 555 0100", "8,0935550100"},    // long distance: its own outside line
        {false, "+1 (212) 555 0100", "8,0012125550100"}, // abroad too
        {true, "+34 (91) 555 0100", "P9,5550100"},       // pulse dialing
        {false, "5550100", "5550100"},                   // as typed: no rule applies
    };
    for (const auto &c : cases) {
        place.pulse = c.pulse;
        EXPECT_EQ(TranslateAddress(c.address, place), std::optional<std::string>(c.dialled)) << c.address;
    }
    // Without a long-distance outside line the local one serves every call.
    place.pulse = false;
    // An empty value means not set, so "9," takes the place of "8," and the rest of the number
    // stays the same.
    place.outsideLongDistance.clear();
    EXPECT_EQ(TranslateAddress("+34 (93) 555 0100", place), std::optional<std::string>("9,0935550100"));
}

// Dialing locations in the settings: a list that reads back as it was written, and the older
// single place when there is no list.
class MemorySettings final : public SettingsLocation {
public:
    std::string read(std::string_view section, std::string_view key) override
    {
        // Section and key are joined with a backslash, and a missing key reads as empty, which is
        // how the loader finds out that there is no list.
        const auto at = values.find(std::string(section) + "\\" + std::string(key));
        return at == values.end() ? std::string() : at->second;
    }
    void write(std::string_view section, std::string_view key, std::string_view value) override
    {
        values[std::string(section) + "\\" + std::string(key)] = std::string(value);
    }
    std::map<std::string, std::string> values;
};

TEST(DialingPlaces, ReadBackAsWrittenAndTheOlderSinglePlaceWithoutAList)
{
    MemorySettings settings;
    // "Dialing Location" in the singular is the older single place. The list is kept under
    // "Dialing Locations", so the two do not overwrite each other.
    settings.write("Dialing Location", "Country", "34");
    settings.write("Dialing Location", "Area Code", "91");
    DialingPlaces places = LoadDialingPlaces(settings);
    ASSERT_EQ(places.places.size(), 1u);
    EXPECT_EQ(places.here().location.areaCode, "91");
    EXPECT_EQ(places.here().location.country, 34u);

    DialingPlace office = places.here();
    office.location.name = "Office";
    office.outsideLocal = "9,";
    office.pulse = true;
    places.places.push_back(office);
    places.current = 1;
    SaveDialingPlaces(settings, places);
    const DialingPlaces back = LoadDialingPlaces(settings);
    // Compares whole places, so any compared field that is not both saved and loaded shows up
    // here.
    EXPECT_EQ(back.places, places.places);
    EXPECT_EQ(back.current, 1u);
    // A current index past the list falls back to the first place.
    settings.write("Dialing Locations", "Current", "7");
    // The list holds two places, so index 7 is out of range. The places themselves are still read.
    EXPECT_EQ(LoadDialingPlaces(settings).current, 0u);
}

TEST(DialingPropertiesDialog, EditsAddsAndRemovesLocations)
{
    DialingPlaces places;
    DialingPlace home;
    home.location = {"Home", 34, "91", ""};
    places.places.push_back(home);
    CDialingPropsDlg dialog(places, {{"Spain", 34}, {"United States", 1}});
    // The dialog's controls carry their numeric id as object name, which is how findChild gets at
    // them.
    auto edit = [&](int id) { return dialog.findChild<QLineEdit *>(QString::number(id)); };
    // From here on the fields belong to the new location. What is typed below must not end up in
    // "Home", which is checked at the end.
    dialog.findChild<QPushButton *>(QString::number(CDialingPropsDlg::kNew))->click();
    edit(CDialingPropsDlg::kName)->setText("Office");
    edit(CDialingPropsDlg::kOutsideLocal)->setText("9,");
    edit(CDialingPropsDlg::kArea)->setText("93");
    dialog.findChild<QRadioButton *>(QString::number(CDialingPropsDlg::kPulse))->setChecked(true);
    grab(dialog, "serial_dialing_properties.png");
    // The dialog is not run modally. accept() is what takes over the fields still being edited, so
    // the results are read after it.
    dialog.accept();
    ASSERT_EQ(dialog.places().places.size(), 2u);
    const DialingPlace &office = dialog.places().places[1];
    EXPECT_EQ(office.location.name, "Office");
    EXPECT_EQ(office.outsideLocal, "9,");
    EXPECT_EQ(office.location.areaCode, "93");
    EXPECT_EQ(office.location.country, 34u); // a new location starts as a copy of the shown one
    EXPECT_TRUE(office.pulse);
    // The location shown when the dialog was accepted becomes the current one, here the new one at
    // index 1.
    EXPECT_EQ(dialog.places().current, 1u);
    EXPECT_EQ(dialog.places().places[0].location.name, "Home");

    // Opens on "Office", the current place, so the first Remove takes that one and leaves "Home".
    CDialingPropsDlg again(dialog.places(), {{"Spain", 34}});
    auto *remove = again.findChild<QPushButton *>(QString::number(CDialingPropsDlg::kRemove));
    remove->click();
    remove->click(); // the last location stays
    again.accept();
    ASSERT_EQ(again.places().places.size(), 1u);
    EXPECT_EQ(again.places().places[0].location.name, "Home");
}

} // namespace
} // namespace serial::ui
