// The phone book file against a struct reader and writer written from the file's layout, and
// damaged books, which must be refused with the file left as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "platform/atomicfile.h"
#include "serial/phonebook/PhoneBook.h"
#include "tests/common/testprocess.h"

using namespace serial::phonebook;

namespace {

// The script reads and writes the format without using the C++ code, so a mistake made alike in
// our reader and writer still shows up. The source folder is compiled in, which makes the path
// independent of the working directory.
const std::string kPeer = std::string(ORVEXWS_SOURCE_DIR) + "/tests/serial/phonebook_struct.py";

// Stream buffer iterators keep blanks and line ends, which formatted reading would skip. A file
// that cannot be opened gives an empty string.
std::string fileBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putFile(const std::filesystem::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

PhoneBook sampleBook()
{
    PhoneBook book;
    book.header.widths = {120, 90, 200, 0, 7};
    book.header.currentDevice = 1;
    book.header.currentEntry = 2;
    // The length is given because the second byte is zero: built from the literal alone, the
    // string would stop after one byte.
    book.devices = {{"Modem A", std::string("\x01\x00\xff\x10", 4)}, {"Modem B", ""}};
    // The third number is the record length. It is 0 here, and the writer works it out when
    // saving.
    book.entries = {{"Office", "555 0100", "Modem A", "030", 49, 1, 0, 1, 0},
                    {"Home", "555-12 34", "Modem B", "", -1, 0, 0, 0, 7},
                    {"Bare", "1", "", "", -1, 1, 0, 0, 0}};
    return book;
}

} // namespace

TEST(PhoneBook, EmptyBookIs52BytesWithZeroXor)
{
    const auto file = defaultPhoneBook();
    const PhoneBook empty = loadPhoneBook(file); // missing: an empty book
    savePhoneBook(file, empty);
    const std::string bytes = fileBytes(file);
    ASSERT_EQ(bytes.size(), 52u);
    std::uint16_t x = 0;
    // The file is read as 16-bit words, low byte first. The word at byte 50 is the XOR of the
    // others, so all 26 together give 0; the even size checked above keeps i + 1 inside the
    // string.
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        x ^= std::uint16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
    EXPECT_EQ(x, 0);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type bits. What remains lets the owner read and write and gives
    // nobody else access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(file.filename(), "QWS_Phones.dat");
}

TEST(PhoneBook, StructReaderReadsWhatWeWrite)
{
    const auto file = defaultPhoneBook();
    savePhoneBook(file, sampleBook());
    int status = -1;
    const std::string out = orvextest::run("python3 " + kPeer + " read " + file.string(), &status);
    ASSERT_EQ(status, 0) << out;
    // Record lengths: four strings (16 + text) and five numbers (20).
    EXPECT_EQ(out, "version 200\n"
                   "widths 120 90 200 0 7\n"
                   "header 0 1 0 2\n"
                   "device Modem A 0100ff10\n"
                   "device Modem B -\n"
                   "entry Office|555 0100|Modem A|030|49|1|60|1|0\n"
                   "entry Home|555-12 34|Modem B||-1|0|56|0|7\n"
                   "entry Bare|1|||-1|1|41|0|0\n");
}

TEST(PhoneBook, WeReadWhatTheStructWriterWrites)
{
    struct Case {
        const char *lines;
        std::uint16_t version;
        std::uint32_t qcom;
    } cases[] = {
        {"version 200\nwidths 1 2 3 4 5 6 700\nheader 9 1 8 0\ndevice Modem_A 0a0b\ndevice Modem_B -\n"
         "entry Office|555 0100|Modem_A|030|49|1|0|1|5\n",
         200, 1},
        // An older book: no record length, no QCOM flag.
        {"version 150\nwidths 10 20\nheader 0 1 0 0\ndevice Modem_A 0a0b\ndevice Modem_B -\n"
         "entry Office|555 0100|Modem_A|030|49|1\n",
         150, 0},
    };
    const auto file = defaultPhoneBook();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        int status = -1;
        // The text stands in single quotes for the shell, so a case must not contain one. Its line
        // ends are real newlines, which printf passes on as they are.
        const std::string out = orvextest::run("printf '%s' '" + std::string(c.lines) + "' | python3 " + kPeer
                                                   + " write " + file.string(),
                                               &status);
        ASSERT_EQ(status, 0) << out;
        const PhoneBook book = loadPhoneBook(file);
        EXPECT_EQ(book.header.version, c.version);
        ASSERT_EQ(book.devices.size(), 2u);
        EXPECT_EQ(book.devices[0].config, "\x0a\x0b");
        EXPECT_EQ(book.header.currentDevice, 1u);
        EXPECT_EQ(book.header.currentEntry, 0u); // past the entries: the first
        ASSERT_EQ(book.entries.size(), 1u);
        const CDialEntry &e = book.entries[0];
        EXPECT_EQ(e.name, "Office");
        EXPECT_EQ(e.phone, "555 0100");
        EXPECT_EQ(e.deviceName, "Modem_A");
        EXPECT_EQ(e.areaCode, "030");
        EXPECT_EQ(e.countryCode, 49);
        EXPECT_EQ(e.qcom, c.qcom);
        // Saved again it is a current book of five widths, which the reader still reads.
        savePhoneBook(file, book);
        // "version 200" and its newline are 12 characters, so this compares the version line
        // alone; the status below tells whether the script could read the rest.
        EXPECT_EQ(orvextest::run("python3 " + kPeer + " read " + file.string(), &status).substr(0, 12),
                  "version 200\n");
        EXPECT_EQ(status, 0);
    }
}

TEST(PhoneBook, RecordLengthSkipsWhatANewerProgramAppended)
{
    PhoneBook one;
    one.entries = {{"Office", "555", "", "", -1, 1, 0, 1, 0}};
    const std::string bytes = serializePhoneBook(one);
    // Three four-byte numbers end the record and the length is the first of them, so it starts 12
    // bytes before the end.
    const std::size_t lengthAt = bytes.size() - 12;
    auto withLength = [&](std::uint32_t length, const std::string &tail) {
        std::string b = bytes;
        for (int i = 0; i < 4; ++i)
            b[lengthAt + i] = char(length >> (8 * i));
        return b + tail;
    };
    // The empty book takes 52 bytes, so the rest is the one entry: 16 + 9 + 20 = 45 bytes.
    const std::uint32_t used = std::uint32_t(bytes.size() - 52);
    EXPECT_EQ(parsePhoneBook("t", withLength(used + 6, "future")).entries.at(0).qcom, 1u);
    EXPECT_EQ(parsePhoneBook("t", withLength(0, "")).entries.at(0).name, "Office");
    EXPECT_THROW(parsePhoneBook("t", withLength(used + 7, "future")), PhoneBookError);
}

TEST(PhoneBook, DamagedBooksAreRefusedWithTheFileUntouched)
{
    const std::string good = serializePhoneBook(sampleBook());
    // The replacement covers as many bytes as it is long, so the book keeps its size and later
    // fields stay where they were.
    auto patched = [&](std::size_t at, std::string with) { return good.substr(0, at) + with + good.substr(at + with.size()); };
    auto dword = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // The version word XORed with 1 and the check with it stays sound: a newer book.
    std::string newer = patched(0, std::string{char(201), 0});
    newer[50] ^= 1;
    // Byte 2 holds the count of widths and byte 52 the length of the first string, just after the
    // header. A length of 0xfffffff0 would wrap if it were added to a position in 32 bits; one
    // equal to the file's size does not wrap but runs past the end.
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"bad check", patched(50, "\x55\x55")},
        {"newer format", newer},
        {"huge width count", patched(2, dword(0x7fffffff))},
        {"huge string length", patched(52, dword(0xfffffff0))},
        {"string past the end", patched(52, dword(std::uint32_t(good.size())))},
    };
    const auto file = defaultPhoneBook();
    // Besides reporting whether the load threw, this checks that the message names the file and
    // that loading did not rewrite it. An exception of another type is not caught and fails the
    // test.
    auto refused = [&](const std::string &bytes) {
        putFile(file, bytes);
        bool threw = false;
        try {
            loadPhoneBook(file);
        } catch (const PhoneBookError &e) {
            threw = true;
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(fileBytes(file), bytes);
        return threw;
    };
    for (const Case &c : cases)
        EXPECT_TRUE(refused(c.bytes)) << c.what;
    // Every cut short book, from one byte on.
    for (std::size_t n = 1; n < good.size(); ++n)
        EXPECT_TRUE(refused(good.substr(0, n))) << "cut at " << n;
}

TEST(PhoneBook, CountsLargerThanTheFileAreRefused)
{
    PhoneBook book;
    const std::string empty = serializePhoneBook(book);
    // The device count at byte 26 and the entry count at 34, with the check kept sound.
    for (std::size_t at : {26u, 34u}) {
        std::string b = empty;
        b[at + 2] = 0x10; // 0x100000 records in a 52-byte file
        // The changed byte, at 28 or 36, is the low byte of its 16-bit word, as byte 50 is of the
        // check. The same bit flipped in both leaves the XOR at 0, so the refusal comes from the
        // count and not from the check.
        b[50] ^= 0x10;
        EXPECT_THROW(parsePhoneBook("t", b), PhoneBookError) << at;
    }
}

TEST(PhoneBook, ComparePhonesIgnoresBlanksAndCaseOnBothSides)
{
    // Blanks count nowhere but after the last character of b.
    struct Case {
        // The comparison is not symmetric: "1234" against "1234 " gives -1, while the same two
        // swapped give 0. A caller therefore cannot swap the arguments and negate the result.
        const char *a, *b;
        int sign;
    } cases[] = {
        {"555-12 34", "555-1234", 0}, {"1234", "1234 ", -1}, {"1234 ", "1234", 0}, {" 12 34", "1234", 0},
        {"1234", " 1 2 3 4", 0},      {"12 ", "12  ", -1},
        {"12w3", "12W3", 0},           {"1234", "1235", -1}, {"1235", "1234", 1},  {"123", "1234", -1},
        {"", "", 0},                   {"", "1", -1},
    };
    for (const Case &c : cases) {
        // The size of the result is left open, so it is reduced to -1, 0 or 1 before comparing.
        const int r = ComparePhones(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << '"' << c.a << "\" \"" << c.b << '"';
    }
}
