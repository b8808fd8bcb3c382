// The phone book's operations on a book in memory: entries compared, found and added under a
// unique name, the import of old text books, the conversion of an older book and its backup
// (read back by the struct reader of the layout).
#include "serial/phonebook/BookEdit.h"
#include "serial/phonebook/PhoneBookStrings.h"
#include "serial/phonebook/TextBook.h"

#include "platform/atomicfile.h"
#include "tests/common/testprocess.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

using namespace serial::phonebook;

namespace {

// The path starts at the source folder, so the script is found from whatever directory the tests
// run in. It prints a book file as plain lines, which checks the written bytes without relying on
// the C++ parser.
const std::string kPeer = std::string(ORVEXWS_SOURCE_DIR) + "/tests/serial/phonebook_struct.py";

// The defaults, country -1 with the use flag 1, are the same values
// ImportCarriesEachEntryOverToTheNext expects in the first entry proposed by an import.
CDialEntry make(std::string name, std::string phone, std::string device = {}, std::string area = {}, int32_t country = -1,
                uint32_t useCountry = 1)
{
    CDialEntry e;
    e.name = std::move(name);
    e.phone = std::move(phone);
    e.deviceName = std::move(device);
    e.areaCode = std::move(area);
    e.countryCode = country;
    e.useCountryCode = useCountry;
    return e;
}

// Binary mode keeps the bytes as stored, so two results can be compared exactly. A file that does
// not open gives an empty string, the same as an empty file.
std::string fileBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The user: answers in order (Yes when they run out: `yes`), choices for imported entries, and
// what was told and asked.
class User : public ImportHost {
public:
    // The question is recorded before an answer is picked, so `asked` also counts those answered
    // by the default. Scripted answers are used up one by one; `yes` stays as it is.
    bool ask(const std::string &text) override
    {
        asked.push_back(text);
        if (answers.empty())
            return yes;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void tell(const std::string &text) override { told.push_back(text); }
    ImportChoice confirm(CDialEntry &entry) override
    {
        // The copy is taken before `edit` changes the entry, so `confirmed` shows what the import
        // proposed and not what the user made of it. The edit runs whatever choice follows, Skip
        // included.
        confirmed.push_back(entry);
        if (edit)
            edit(entry);
        if (choices.empty())
            return ImportChoice::Accept;
        const ImportChoice c = choices.front();
        choices.pop_front();
        return c;
    }
    std::deque<bool> answers;
    bool yes = true;
    std::deque<ImportChoice> choices;
    std::function<void(CDialEntry &)> edit;
    std::vector<std::string> asked, told;
    std::vector<CDialEntry> confirmed;
};

class BookEditTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test: the expected messages are built with PhoneBookText,
    // which needs the strings registered.
    static void SetUpTestSuite() { RegisterPhoneBookStrings(); }
    // The folder is shared by the suite's tests and is not emptied between them, so a test must
    // write the files it reads.
    std::filesystem::path folder()
    {
        const char *base = std::getenv("XDG_DATA_HOME");
        const auto p = std::filesystem::path(base ? base : "/tmp") / "books";
        std::filesystem::create_directories(p);
        return p;
    }
    std::filesystem::path textBook(const std::string &text)
    {
        const auto p = folder() / "phones.cfg";
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the path is returned. Truncation drops the text of an earlier call.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
        return p;
    }
    PhoneBook book;
    User user;
};

TEST_F(BookEditTest, EntriesAreAddedUnderUniqueNames)
{
    // The flag after the entry picks the end it goes to: true appends, false puts it first. The
    // three calls give Home, then Home and home_1, then Home_2, Home and home_1. Names clash
    // without regard to case, and the number goes up until the name is free.
    ASSERT_TRUE(AddEntry(book, make("Home", "555 1"), true, "b", user));
    ASSERT_TRUE(AddEntry(book, make("home", "555 2"), true, "b", user));
    ASSERT_TRUE(AddEntry(book, make("Home", "555 3"), false, "b", user));
    EXPECT_EQ(book.entries[0].name, "Home_2");
    EXPECT_EQ(book.entries[2].name, "home_1");
    // One question for each of the two renames; the first entry met no clash.
    EXPECT_EQ(user.asked.size(), 2u);
    // The same name and number (blanks and case aside) is there already; no number; a rename refused.
    EXPECT_FALSE(AddEntry(book, make("HOME", "5551"), true, "b", user));
    EXPECT_EQ(user.told.back(), PhoneBookText(kEntryExists, {"HOME", "5551", "b"}));
    EXPECT_FALSE(AddEntry(book, make("Nobody", ""), true, "b", user));
    // This single No is taken by the rename question of the next call, so the unnamed entry after
    // it is back on the default Yes.
    user.answers = {false};
    EXPECT_FALSE(AddEntry(book, make("Home", "555 4"), true, "b", user));
    ASSERT_TRUE(AddEntry(book, make("", "555 5"), true, "b", user));
    EXPECT_EQ(book.entries.back().name, PhoneBookText(kUnnamedEntry));
    // Three added at the start and the unnamed one; the three refused calls left nothing behind.
    EXPECT_EQ(book.entries.size(), 4u);
}

TEST_F(BookEditTest, FindingAndComparingEntries)
{
    book.entries = {make("Office", "555-12 34", "Modem A"), make("Home", "1", "Modem B")};
    // Case and blanks are ignored, so "555-12 34" matches "555-1234". An empty device here, or an
    // empty name in the next call, matches any value.
    EXPECT_EQ(FindEntry(book, "office", "555-1234", {}, "b"), &book.entries[0]);
    EXPECT_EQ(FindEntry(book, {}, "1", "modem b", "b"), &book.entries[1]);
    EXPECT_EQ(FindEntry(book, "Office", "9", {}, "b"), nullptr);
    // Not quiet: the same name with another number is told and counts.
    EXPECT_EQ(FindEntry(book, "Office", "9", {}, "b", &user), &book.entries[0]);
    EXPECT_EQ(user.told.size(), 1u);
    // The device still filters when a host is given: the entry named Office is on Modem A, so its
    // name is no match here.
    EXPECT_EQ(FindEntry(book, "Office", "9", "Modem B", "b", &user), nullptr);

    CDialEntry a = make("Office", "555 1234", "Modem A", "030", 49, 1);
    // Differs from `a` in case, in a blank inside the number and in the flag, 7 against 1. They
    // are still equal because the flag counts as zero or not zero, which the change to 0 below
    // shows.
    CDialEntry b = make("OFFICE", "5551234", "modem a", "030", 49, 7);
    EXPECT_TRUE(IsEqual(a, b));
    b.phone += ' '; // a blank after the other's last digit is a difference
    EXPECT_FALSE(IsEqual(a, b));
    // Takes the blank off again, so the flag is the one difference left for the last comparison.
    b.phone.pop_back();
    b.useCountryCode = 0;
    EXPECT_FALSE(IsEqual(a, b));

    book.devices = {{"Modem A", "x"}, {"Modem B", ""}};
    ApplyDeviceToEntries(book, "modem a", "Modem C");
    EXPECT_EQ(book.entries[0].deviceName, "Modem C");
    EXPECT_EQ(book.entries[1].deviceName, "Modem B");
}

TEST_F(BookEditTest, ReadingOldTextBooks)
{
    std::vector<std::string> skipped;
    // The first and last lines are taken: leading blanks, a number before the name, a CR at the
    // end and words after the phone do no harm. A line needs DIAL and two quoted texts.
    const auto lines = ReadTextBook("  DIAL 1 \"Office\" \"555 0100\"\r\n"
                                    "DIAL \"Only one\"\n"
                                    "REM \"a\" \"b\"\n"
                                    "\n"
                                    "\tDIAL \"M\x81ller\" \"0049 30\" trailing words\n",
                                    &skipped);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "Office");
    EXPECT_EQ(lines[0].phone, "555 0100");
    EXPECT_EQ(lines[1].name, "M\xFCller"); // code page 437 to Windows-1252
    EXPECT_EQ(lines[1].phone, "0049 30");
    // The DIAL line with one text and the REM line; the empty line is not reported.
    EXPECT_EQ(skipped.size(), 2u);
}

TEST_F(BookEditTest, ImportCarriesEachEntryOverToTheNext)
{
    book.devices = {{"Modem A", ""}, {"Modem B", ""}};
    // The index counts from 0, so 1 makes Modem B the device proposed for the first entry.
    book.header.currentDevice = 1;
    const auto file = textBook("DIAL \"One\" \"1\"\nDIAL \"Two\" \"2\"\nDIAL \"Three\" \"3\"\nDIAL \"Four\" \"4\"\n");
    user.edit = [](CDialEntry &e) {
        if (e.name == "One") {
            e.deviceName = "Modem A";
            e.areaCode = "030";
        }
    };
    // One is accepted, Two skipped, Three accepted with all that follow, so Four comes in unasked
    // and three are added.
    user.choices = {ImportChoice::Accept, ImportChoice::Skip, ImportChoice::AcceptAll};
    const ImportOutcome out = ImportTextBook(book, file, "b", user);
    EXPECT_EQ(out.added, 3u);
    EXPECT_TRUE(out.lastAdded);
    ASSERT_EQ(user.confirmed.size(), 3u); // not asked again after "all"
    EXPECT_EQ(user.confirmed[0].deviceName, "Modem B");
    EXPECT_EQ(user.confirmed[0].countryCode, -1);
    EXPECT_EQ(user.confirmed[0].useCountryCode, 1u);
    ASSERT_EQ(book.entries.size(), 3u);
    // The edit touched One alone. Its device and area code reach Three and Four through the
    // skipped Two.
    for (const CDialEntry &e : book.entries) {
        EXPECT_EQ(e.deviceName, "Modem A") << e.name;
        EXPECT_EQ(e.areaCode, "030") << e.name;
    }
    EXPECT_EQ(book.entries[2].name, "Four");
    EXPECT_TRUE(user.asked.empty());
    EXPECT_EQ(user.told.back(), PhoneBookText(kImported, {"3", file.string(), "b"}));
}

TEST_F(BookEditTest, ImportStopsWhenAskedOrAborted)
{
    // The file's first line repeats this entry, so it is refused and the import asks whether to
    // stop. Yes ends it before Next is added.
    book.entries = {make("Home", "1")};
    auto file = textBook("DIAL \"Home\" \"1\"\nDIAL \"Next\" \"2\"\n");
    user.answers = {true}; // the refused entry: stop
    ImportOutcome out = ImportTextBook(book, file, "b", user);
    EXPECT_EQ(out.added, 0u);
    EXPECT_EQ(user.asked.back(), PhoneBookText(kStopImport, {file.string(), "b"}));
    EXPECT_EQ(user.told.back(), PhoneBookText(kNothingImported, {file.string(), "b"}));
    EXPECT_EQ(book.entries.size(), 1u);

    user.choices = {ImportChoice::Abort};
    out = ImportTextBook(book, file, "b", user);
    EXPECT_EQ(out.added, 0u);
    EXPECT_EQ(book.entries.size(), 1u);

    // The two sizes just outside the accepted range: nothing at all, and one byte over the limit.
    for (const std::string &bad : {std::string(), std::string(kMaxTextBookBytes + 1, 'x')}) {
        file = textBook(bad);
        user.told.clear();
        EXPECT_EQ(ImportTextBook(book, file, "b", user).added, 0u);
        ASSERT_FALSE(user.told.empty());
        EXPECT_NE(user.told[0].find("cannot be imported"), std::string::npos);
    }
    user.told.clear();
    ImportTextBook(book, folder() / "missing.cfg", "b", user);
    EXPECT_NE(user.told[0].find("cannot be imported"), std::string::npos);
}

TEST_F(BookEditTest, FindsTheOldProgramsBooksInTheHomeFolder)
{
    const auto home = folder() / "home";
    std::filesystem::create_directories(home / "orvexter");
    ::setenv("HOME", home.c_str(), 1);
    // A folder without its phones.cfg is not enough. This check needs a home folder that holds
    // neither book yet.
    EXPECT_FALSE(FindOldTextBook());
    std::ofstream(home / "orvexter" / "phones.cfg") << "DIAL \"a\" \"1\"\n";
    EXPECT_EQ(FindOldTextBook(), home / "orvexter" / "phones.cfg");
    std::filesystem::create_directories(home / "quorterm");
    std::ofstream(home / "quorterm" / "quorterm.cfg") << "DIAL \"a\" \"1\"\n";
    // With both books present, the one in quorterm wins over the one in orvexter.
    EXPECT_EQ(FindOldTextBook(), home / "quorterm" / "quorterm.cfg");
}

TEST_F(BookEditTest, AnOlderBookIsConvertedOnlyWhenTheUserAgrees)
{
    book.header.version = 150;
    book.devices = {{"Modem A", std::string("\x01\x02", 2)}};
    book.entries = {make("Office", "555 0100", "Modem A", "030", 49, 1)};
    const auto file = folder() / "old.dat";
    const auto copy = folder() / "copy.dat";
    // The last argument makes this write the older format, which gives the conversion below a real
    // file to start from.
    savePhoneBook(file, book, 150);
    const std::string before = fileBytes(file);

    user.answers = {false};
    // A refusal makes the save fail and leaves the file byte for byte as it was.
    EXPECT_FALSE(SaveAgenda(file, book, user, [&] { return std::optional(copy); }));
    EXPECT_EQ(fileBytes(file), before);

    user.answers = {true, true};
    ASSERT_TRUE(SaveAgenda(file, book, user, [&] { return std::optional(copy); }));
    // One question from the refused save and two from this one, which needed a Yes to each.
    EXPECT_EQ(user.asked.size(), 3u);
    int status = -1;
    // The copy is the book as it was: its own format, two widths, no format-200 fields.
    EXPECT_EQ(orvextest::run("python3 " + kPeer + " read " + copy.string(), &status),
              "version 150\nwidths 0 0\nheader 0 0 0 0\ndevice Modem A 0102\nentry Office|555 0100|Modem A|030|49|1\n");
    EXPECT_EQ(status, 0);
    // The converted entry has 60, 0 and 0 after the fields it shares with the copy.
    EXPECT_EQ(orvextest::run("python3 " + kPeer + " read " + file.string(), &status),
              "version 200\nwidths 0 0 0 0 0\nheader 0 0 0 0\ndevice Modem A 0102\nentry Office|555 0100|Modem A|030|49|1|60|0|0\n");
    EXPECT_EQ(parsePhoneBook("b", fileBytes(file)).header.version, kPhoneBookVersion);
    // Now in this program's format, it is saved without a question.
    user.asked.clear();
    // No path for a copy is offered, and the save still succeeds.
    ASSERT_TRUE(SaveAgenda(file, book, user, [] { return std::nullopt; }));
    EXPECT_TRUE(user.asked.empty());
}

} // namespace
