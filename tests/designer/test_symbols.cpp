// Symbol labels and the symbol file, against the C preprocessor and compiler on the subset of
// definitions both read.
#include <map>

#include <gtest/gtest.h>

#include "DesignerTestSupport.h"
#include "designer/SymbolLabels.h"
#include "tests/common/testprocess.h"

using namespace designer;
using namespace designer_test;

namespace {

// A command that fails is reported with its text, but the output is still returned and the test
// goes on. The status starts at -1 so that one never filled in counts as a failure.
std::string run(const std::string &command)
{
    int status = -1;
    std::string out = orvextest::run(command, &status);
    EXPECT_EQ(status, 0) << command;
    return out;
}

// Sorted by name, so the order of the labels is lost. Tests about order walk labels() instead.
std::map<std::string, int32_t> labelMap(const SymbolLabels &labels)
{
    std::map<std::string, int32_t> m;
    for (const auto &l : labels.labels())
        m[l.name] = l.id;
    return m;
}

// Definitions, comments and lines that are not definitions, all of which the C preprocessor
// reads the same way.
const char *kShared = "/* header\n#define IN_COMMENT 1\n*/\n"
                      "#define IDC_NAME 1001\n"
                      "#define IDC_HEX 0x1A\n"
                      "#define IDC_NEG -7\n"
                      "#define IDC_PLUS +8   // a comment after the value\n"
                      "// a comment line\n#define AFTER_LINE_COMMENT 12\n"
                      "#define\tTABBED\t0X2b\n"
                      "#define BAD_VALUE 12a\n"
                      "#define EXPR (1+2)\n"
                      "#include <nothing.h>\n"
                      "int x;\n";

} // namespace

TEST(SymbolFile, ReadsWhatThePreprocessorDefines)
{
    auto dir = scratchDir();
    writeFile(dir / "shared.h", kShared);
    SymbolLabels labels;
    auto result = labels.ReadSymbolText(kShared);
    ASSERT_TRUE(result.ok);
    std::map<std::string, int32_t> expected;
    // cpp serves as the reference: -dM lists the macros in force at the end and -undef leaves out
    // the system's own. The text includes a header that is not there, which makes cpp fail, so "||
    // true" keeps run() from reporting it.
    std::string defines = run("cpp -dM -undef -nostdinc -P -w " + (dir / "shared.h").string() + " 2>/dev/null || true");
    for (size_t pos = 0; pos < defines.size();) {
        size_t end = defines.find('\n', pos);
        std::string line = defines.substr(pos, end - pos);
        pos = end == std::string::npos ? defines.size() : end + 1;
        char name[256], value[256];
        // The width of 255 leaves room for the terminating NUL. Names with a leading underscore
        // are the preprocessor's own, not from the text.
        if (std::sscanf(line.c_str(), "#define %255s %255s", name, value) != 2 || name[0] == '_')
            continue;
        char *stop = nullptr;
        // Base 0 takes the prefix into account as C does, so 0x1A gives 26 and 0X2b gives 43.
        long v = std::strtol(value, &stop, 0);
        if (*stop == 0) // numbers only: (1+2) and 12a are not definitions of a label
            expected[name] = int32_t(v);
    }
    // Six definitions in kShared have a plain number as value. Fewer means that cpp gave no usable
    // list, and the test stops here with its output.
    ASSERT_GE(expected.size(), 6u) << defines;
    EXPECT_EQ(labelMap(labels), expected);
}

TEST(SymbolFile, EdgeCases)
{
    SymbolLabels labels;
    auto r = labels.ReadSymbolText("  #define LEADING 1\n#define A 1\n#define A 2\n#define B 1\n"
                                   "/* x */#define AFTER_COMMENT 3\n#define\n#define C 0x1A\x1A#define D 4\n");
    EXPECT_TRUE(r.ok);
    // The second A repeats a name and B repeats the id 1; both are counted and the first A stays.
    // Blanks or a comment before #define keep a line from being a definition, and the byte 0x1A
    // after C's value ends the reading, so D is not seen.
    EXPECT_EQ(r.duplicates, 2);
    EXPECT_EQ(labelMap(labels), (std::map<std::string, int32_t>{{"A", 1}, {"C", 26}}));
    // A's line starts after the 20 bytes of the first line, its newline included. The value offset
    // counts from the start of that line: "#define A " is 10 characters.
    EXPECT_EQ(labels.labels()[0].filePos, 20);
    EXPECT_EQ(labels.labels()[0].valueOffset, 10);
}

TEST(SymbolFile, AddedLabelsFollowTheFilesInIdOrder)
{
    SymbolLabels labels;
    labels.ReadSymbolText("#define F1 10\n#define F2 20\n");
    EXPECT_EQ(labels.AddLabel("N5", 5), LabelResult::Added);
    EXPECT_EQ(labels.AddLabel("N3", 3), LabelResult::Added);
    // Name and id each have to be new: F1 is refused although 99 is free, and X because F1 already
    // has 10.
    EXPECT_EQ(labels.AddLabel("F1", 99), LabelResult::SameName);
    EXPECT_EQ(labels.AddLabel("X", 10), LabelResult::SameId);
    EXPECT_EQ(labels.AddLabel("", 77), LabelResult::EmptyName);
    std::vector<std::string> order;
    for (const auto &l : labels.labels())
        order.push_back(l.name);
    // N3 and N5 are sorted between themselves but stay behind F1 and F2, although their ids are
    // smaller.
    EXPECT_EQ(order, (std::vector<std::string>{"F1", "F2", "N3", "N5"}));
}

TEST(SymbolFile, AFileThatCannotBeOpenedKeepsTheLabels)
{
    SymbolLabels labels;
    labels.ReadSymbolText("#define KEEP 1\n");
    auto r = labels.ReadSymbolFile((scratchDir() / "missing.h").string());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("missing.h"), std::string::npos);
    ASSERT_EQ(labels.labels().size(), 1u);
    EXPECT_EQ(labels.labels()[0].name, "KEEP");
}

TEST(SymbolFile, TheWrittenFileCompilesAndReadsBack)
{
    auto dir = scratchDir();
    SymbolLabels labels;
    labels.ReadSymbolText("#define IDD_MAIN 100\n#define IDC_NEG -3\n");
    labels.AddLabel("IDC_BIG", 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type. The two labels are the ends of the 32-bit range.
    labels.AddLabel("IDC_LOW", -2147483647 - 1);
    std::string error;
    ASSERT_TRUE(labels.WriteSymbolFile((dir / "labels.h").string(), error)) << error;
    std::string check = "#include \"labels.h\"\n";
    for (const auto &l : labels.labels())
        check += "_Static_assert(" + l.name + " == (" + std::to_string(int64_t(l.id)) + "LL), \"" + l.name + "\");\n";
    writeFile(dir / "check.c", check);
    // Nothing is built: a label whose value differs from the model breaks its static assertion,
    // gcc fails, and run() reports the status.
    run("gcc -std=c11 -fsyntax-only -Werror -I" + dir.string() + " " + (dir / "check.c").string());
    SymbolLabels back;
    // A name without a folder is looked for beside the open resource file.
    ASSERT_TRUE(back.ReadSymbolFile("labels.h", (dir / "forms.rc").string()).ok);
    // forms.rc is never written here; its path only supplies the folder, and path() then gives the
    // full name that was found.
    EXPECT_EQ(back.path(), (dir / "labels.h").string());
    EXPECT_EQ(labelMap(back), labelMap(labels));
}
