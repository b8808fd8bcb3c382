// Generated host source: C compiled by gcc against headers (host_api/) written from the words
// the host's window API is known by, BASIC against a golden file written by hand and a checker of
// its block structure, and the names that may not reach the host's compiler.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "DesignerTestSupport.h"
#include "designer/CCode.h"
#include "designer/HostNames.h"

using namespace designer;
using namespace designer_test;

namespace {

// What gcc says of a generated C text, checked against the tests' host API headers.
CommandResult compileC(const std::string &source)
{
    // The folder is emptied by each call, so a test that compiles twice keeps only the last
    // form.c.
    auto dir = scratchDir();
    writeFile(dir / "form.c", source);
    // With -Werror a call to a function that the headers do not declare fails, not only a syntax
    // error. The two -Wno options let declarations without a type and unused variables pass. 2>&1
    // is needed because runCommand collects standard output only, while gcc reports on standard
    // error.
    return runCommand("gcc -fsyntax-only -std=gnu17 -Wno-implicit-int -Wno-unused-variable -Werror "
                      "-I'" ORVEXWS_HOST_API_DIR "' '" + (dir / "form.c").string() + "' 2>&1");
}

ControlRec control(int type, std::string name, int32_t id = 0)
{
    ControlRec r;
    r.type = type;
    r.name = std::move(name);
    r.id = id;
    return r;
}

DesignForm formNamed(std::string name)
{
    DesignForm f;
    f.form = control(kCodeForm, std::move(name), 100);
    // Event 66 is wEVENT_Terminate, so every form built here has at least one handler, even one
    // without controls.
    f.form.events[0] = {66, "OnClose"};
    return f;
}

std::string generate(const DesignForm &f, uint8_t lang, std::string path = "/forms/main.rc")
{
    CCode code(&f, std::move(path), lang);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns a string. After a failure the caller still gets whatever text() holds.
    EXPECT_TRUE(code.Generate()) << code.error();
    return code.text();
}

// Every control kind, named and unnamed, with data variables and handlers on several kinds.
DesignForm everyKind()
{
    DesignForm f = formNamed("Everything");
    for (int code = 0; code < kCodeForm; ++code) {
        // Codes divisible by 3 stay unnamed; code 1 gets its type name followed by _x1, and id
        // 201. Code 0 is also divisible by 4, so a control without a name gets a handler too.
        ControlRec c = control(code, code % 3 ? std::string(ControlTypeName(code)) + "_x" + std::to_string(code) : "", 200 + code);
        if (code % 4 == 0)
            c.events[1] = {33, "Click_" + std::to_string(code)};
        f.controls.push_back(c);
    }
    // Indexing by control code works because the loop pushed the codes in order from 0, so
    // position and code are equal. Another order above would put these values on the wrong kinds.
    f.controls[kCodeText].secondName = "txt.value$";
    f.controls[kCodeSpin].secondName = "count%";
    f.controls[kCodeDate].events[0] = {66, "DateGone"};
    f.controls[kCodeImageList].events[0] = {257, "ImagesTick"};
    f.controls[kCodePush].style = kBsDefPushButton;
    return f;
}

// SUB/END SUB, IF/ELSE/IFEND and WHILE/WEND balanced, and every CALL and ADDROF(SUB) naming a
// routine of the text or of the host's window library.
std::string basicStructureFault(const std::string &text)
{
    // Names are compared exactly, so the lower-case spelling is part of the check: a CALL written
    // with capitals counts as undefined.
    static const std::set<std::string> library = {
        "btloadres", "btrunform", "btgetdlgitem", "btfreeres", "bwfocus", "bwrefresh",
        "bwprocedure", "bwclose", "bwreadtext", "bwwritetext", "bwget", "bwset", "bwsetl",
        "bwgetindex", "bwsetindex"};
    // A stack of the blocks still open, innermost last; each closing word must match its last
    // entry.
    std::vector<std::string> open;
    std::set<std::string> subs, called;
    std::istringstream in(text);
    std::string line;
    // Matches only from the first column, so an indented SUB does not open a block. From "SUB
    // btn.ok.click(msg$)" it takes btn.ok.click.
    static const std::regex sub(R"(^SUB ([A-Za-z_.][A-Za-z0-9_.]*)(\(.*\))?\r?$)");
    static const std::regex call(R"(CALL ([A-Za-z_.][A-Za-z0-9_.]*))");
    static const std::regex addrSub(R"(ADDROF\(SUB ([A-Za-z0-9_.]+)\))");
    std::smatch m;
    while (std::getline(in, line)) {
        // getline cuts at LF and leaves the CR, which would spoil the exact comparisons with END
        // SUB, IFEND and ELSE.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Drops the leading tabs. An empty line or one of tabs only has no other character;
        // line.size() then gives an empty word, where npos would make substr throw.
        std::string word = line.substr(line.find_first_not_of('\t') == std::string::npos ? line.size() : line.find_first_not_of('\t'));
        if (std::regex_match(line, m, sub)) {
            if (!open.empty())
                return "SUB inside " + open.back();
            subs.insert(m[1]);
            open.push_back("SUB");
        } else if (word == "END SUB" || word == "IFEND" || word == "WEND") {
            // An IFEND while a WHILE is innermost gives "IFEND without IF".
            std::string want = word == "END SUB" ? "SUB" : word == "IFEND" ? "IF" : "WHILE";
            if (open.empty() || open.back() != want)
                return word + " without " + want;
            open.pop_back();
        } else if (word.rfind("IF(", 0) == 0) {
            open.push_back("IF");
        } else if (word == "ELSE") {
            if (open.empty() || open.back() != "IF")
                return "ELSE without IF";
        } else if (word.rfind("WHILE(", 0) == 0) {
            open.push_back("WHILE");
        }
        // Names are only collected here and checked after the last line, since a routine may be
        // called above its SUB.
        for (auto it = std::sregex_iterator(line.begin(), line.end(), call); it != std::sregex_iterator(); ++it)
            called.insert((*it)[1]);
        for (auto it = std::sregex_iterator(line.begin(), line.end(), addrSub); it != std::sregex_iterator(); ++it)
            called.insert((*it)[1]);
    }
    if (!open.empty())
        return open.back() + " not closed";
    for (const auto &c : called)
        if (!subs.count(c) && !library.count(c))
            return "CALL of undefined " + c;
    return {};
}

// The form of the golden file, described by hand.
DesignForm ordersForm()
{
    DesignForm f = formNamed("Orders");
    // One control is unnamed and the ids skip 5 and 6. Names, ids and order must stay in step with
    // orders.basic, which is compared byte for byte.
    f.controls.push_back(control(kCodeText, "txt_Name", 2));
    ControlRec check = control(kCodeCheck, "chkOk", 3);
    check.secondName = "ok%";
    f.controls.push_back(check);
    ControlRec ok = control(kCodePush, "Btn_OK", 4);
    ok.style = kBsDefPushButton;
    ok.events[0] = {33, "Btn_OK_Click"};
    f.controls.push_back(ok);
    f.controls.push_back(control(kCodeList, "", 7));
    f.controls.push_back(control(kCodeDate, "dtDay", 8));
    return f;
}

} // namespace

TEST(CodeGen, CompilesWithGccForEveryKindAndTheTestScript)
{
    CommandResult every = compileC(generate(everyKind(), kLangC));
    EXPECT_EQ(every.status, 0) << every.output;

    // A form read from a real script, besides the one built by hand. Its path holds backslashes
    // and quotes, so the C text compiles only if both are escaped in the literal.
    auto file = parse(readFile(goldenDir() / "forms.rc"));
    DesignForm main;
    ASSERT_TRUE(FormFromResource(*file->GetRes(0), main));
    CommandResult script = compileC(generate(main, kLangC, "C:\\forms\\\"main\".rc"));
    EXPECT_EQ(script.status, 0) << script.output;
}

TEST(CodeGen, EmptyFormCompilesAndRefreshesTheForm)
{
    DesignForm f = formNamed("Bare");
    std::string c = generate(f, kLangC);
    EXPECT_NE(c.find("short\tBare;\r\n"), std::string::npos);
    EXPECT_NE(c.find("\tcwRefresh(Bare);\r\n"), std::string::npos);
    // The second compileC runs only when the check fails, since gtest evaluates the streamed
    // message only then.
    EXPECT_EQ(compileC(c).status, 0) << compileC(c).output;
    std::string basic = generate(f, kLangBasic);
    EXPECT_NE(basic.find("\tCALL bwrefresh(Bare%)\r\n"), std::string::npos);
    EXPECT_EQ(basicStructureFault(basic), "");
}

TEST(CodeGen, DuplicateHandlerFailsInTheCompiler)
{
    // Generate accepts two controls sharing a handler name and writes the function twice; it is
    // gcc that rejects the text.
    DesignForm f = formNamed("Dup");
    f.controls.push_back(control(kCodePush, "a"));
    f.controls.push_back(control(kCodePush, "b"));
    f.controls[0].events[0] = {33, "OnPress"};
    f.controls[1].events[0] = {33, "OnPress"};
    CommandResult r = compileC(generate(f, kLangC));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("redefinition"), std::string::npos) << r.output;
}

TEST(CodeGen, NamesThatAreNoIdentifiersAreRefused)
{
    struct Case {
        const char *what;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*spoil)(DesignForm &);
    } cases[] = {
        {"form name", [](DesignForm &f) { f.form.name = "Main\");system(\"x"; }},
        {"item name ending in %", [](DesignForm &f) { f.controls[0].name = "count%"; }},
        {"item name with a blank", [](DesignForm &f) { f.controls[0].name = "a b"; }},
        {"item name starting with a digit", [](DesignForm &f) { f.controls[0].name = "1st"; }},
        {"handler as typed", [](DesignForm &f) { f.controls[0].events[0] = {33, "x(){}; int y"}; }},
        {"second name", [](DesignForm &f) { f.controls[0].secondName = "v;w"; }},
        {"unknown event", [](DesignForm &f) { f.controls[0].events[0] = {999, "OnWhat"}; }},
    };
    for (const auto &c : cases) {
        for (uint8_t lang : {kLangC, kLangBasic}) {
            // Each case and language starts from a new form, so one spoiled name cannot make the
            // next case fail for the wrong reason. The text box is there because most cases change
            // controls[0].
            DesignForm f = formNamed("Main");
            f.controls.push_back(control(kCodeText, "txt"));
            c.spoil(f);
            CCode code(&f, "/x.rc", lang);
            EXPECT_FALSE(code.Generate()) << c.what;
            // A refusal must leave no partial text that could still be passed on to a compiler.
            EXPECT_TRUE(code.text().empty()) << c.what;
            EXPECT_FALSE(code.error().empty()) << c.what;
        }
    }
    // A path BASIC cannot quote, and a line break that would end either literal.
    DesignForm f = formNamed("Main");
    EXPECT_FALSE(CCode(&f, "/a\"b.rc", kLangBasic).Generate());
    EXPECT_FALSE(CCode(&f, "/a\nb.rc", kLangC).Generate());
    // The same quoted path is accepted for C, where the quote can be escaped.
    EXPECT_TRUE(CCode(&f, "/a\"b.rc", kLangC).Generate());
    EXPECT_FALSE(CCode(nullptr, "/x.rc", kLangC).Generate());
    // 2 is neither of the two languages, and an unknown one is refused instead of falling back to
    // C or BASIC.
    EXPECT_FALSE(CCode(&f, "/x.rc", 2).Generate());
}

TEST(CodeGen, CPathAndFormNameAreEscapedInLiterals)
{
    DesignForm f = formNamed("Main");
    std::string c = generate(f, kLangC, "C:\\forms\\\"q\".rc");
    // Each backslash is doubled and each quote gets one in front, so \"q\" in the path becomes
    // \\\"q\\\" where a backslash precedes the quote, and \" where none does. BASIC, below, keeps
    // its backslashes single.
    EXPECT_NE(c.find("ctLoadRes(\"C:\\\\forms\\\\\\\"q\\\".rc\");"), std::string::npos) << c;
    std::string basic = generate(f, kLangBasic, "C:\\forms\\main.rc");
    EXPECT_NE(basic.find("btloadres(\"C:\\forms\\main.rc\", "), std::string::npos);
}

TEST(CodeGen, DeclarationsBreakAfterEightNames)
{
    DesignForm nine = formNamed("F");
    for (int i = 1; i <= 9; ++i)
        nine.controls.push_back(control(kCodeLabel, "l" + std::to_string(i)));
    std::string c = generate(nine, kLangC);
    // In C the form counts among the eight names, so the first line ends at l7. In BASIC the form
    // has a line of its own and the next one holds l1 to l8.
    EXPECT_NE(c.find("short\tF, l1 , l2 , l3 , l4 , l5 , l6 , l7 ;\r\nshort\tl8 , l9 ;\r\n"), std::string::npos) << c;
    std::string b = generate(nine, kLangBasic);
    EXPECT_NE(b.find("\tPUBLIC F% \r\n\tPUBLIC l1% , l2% , l3% , l4% , l5% , l6% , l7% , l8% \r\n\tPUBLIC l9% \r\n"),
              std::string::npos) << b;

    DesignForm ten = formNamed("F");
    for (int i = 1; i <= 10; ++i)
        ten.controls.push_back(control(kCodeText, "t" + std::to_string(i)));
    c = generate(ten, kLangC);
    // The text buffers break after eight as well, but start their own count: ten give a line of
    // eight and a line of two.
    EXPECT_NE(c.find("char\tt1_Data[128], t2_Data[128], t3_Data[128], t4_Data[128], t5_Data[128], "
                     "t6_Data[128], t7_Data[128], t8_Data[128];\r\nchar\tt9_Data[128], t10_Data[128];\r\n"),
              std::string::npos) << c;
    EXPECT_EQ(compileC(c).status, 0);
}

TEST(CodeGen, FocusNamesAndSuffixes)
{
    DesignForm f = formNamed("F");
    f.controls.push_back(control(kCodeLabel, "lbl"));
    f.controls.push_back(control(kCodeText, "txt.Name"));
    for (const char *name : {"b1", "b2", "b3"}) {
        f.controls.push_back(control(kCodePush, name));
        // b1 and b2 are both default buttons and b3 is not; the focus must go to b2, the last
        // default one.
        f.controls.back().style = std::string(name) == "b3" ? 0 : kBsDefPushButton;
    }
    // The handler hangs on the text box with event 66, not on a button with a click, and still
    // gets the body that closes the form.
    f.controls[1].events[0] = {66, "Btn_OK_Click"};
    ControlRec spin = control(kCodeSpin, "spn");
    spin.secondName = "n%";
    f.controls.push_back(spin);
    std::string c = generate(f, kLangC);
    EXPECT_NE(c.find("\tcwFocus(b2);"), std::string::npos);
    // Names change by language: txt.Name becomes txt_Name in C and keeps its dot in BASIC, while
    // Btn_OK_Click becomes btn.ok.click there. The data variable n% loses its % in C only.
    EXPECT_NE(c.find("char\ttxt_Name_Data[128];"), std::string::npos);
    EXPECT_NE(c.find("short\tn;"), std::string::npos);
    EXPECT_NE(c.find("void Btn_OK_Click(NWM_MSG msg){\r\n\r\n//\tHandle the event here\r\n"
                     "\tUpdateData(1);\r\n\tiEnd = 1;\r\n\tcwClose(F);\r\n}"), std::string::npos);
    EXPECT_EQ(compileC(c).status, 0) << compileC(c).output;
    std::string b = generate(f, kLangBasic);
    EXPECT_NE(b.find("\tPUBLIC txt.Name.Data$ , n% \r\n"), std::string::npos) << b;
    EXPECT_NE(b.find("SUB btn.ok.click(msg$)"), std::string::npos);

    // Removes b1 to b3, at positions 2 to 4. Without a default button the focus goes to the text
    // box, passing over the label ahead of it.
    f.controls.erase(f.controls.begin() + 2, f.controls.begin() + 5);
    EXPECT_NE(generate(f, kLangC).find("\tcwFocus(txt_Name);"), std::string::npos);
}

TEST(CodeGen, BasicMatchesTheGoldenFileByteForByte)
{
    std::string b = generate(ordersForm(), kLangBasic, "C:\\forms\\orders.rc");
    EXPECT_EQ(b, readFile(goldenDir() / "orders.basic"));
    // The first LF must belong to the first CR LF: if the pair starts at 10, the LF is at 11. An
    // earlier lone LF would break the equality.
    EXPECT_EQ(b.find('\n'), b.find("\r\n") + 1);
    // The text ends with a lone LF before the last CR LF; these are its last ten bytes.
    EXPECT_EQ(b.substr(b.size() - 10), "END SUB\n\r\n");
}

TEST(CodeGen, BasicBlocksAreBalancedAndEveryCallDefined)
{
    EXPECT_EQ(basicStructureFault(generate(everyKind(), kLangBasic)), "");
    EXPECT_EQ(basicStructureFault(generate(ordersForm(), kLangBasic)), "");
    // The checker itself finds what it is there for.
    EXPECT_NE(basicStructureFault("SUB a\r\n\tIF(x)\r\nEND SUB\r\n"), "");
    // b has no SUB and is not in the library; the line after it leaves a WHILE open at the end of
    // the text.
    EXPECT_NE(basicStructureFault("SUB a\r\n\tCALL b\r\nEND SUB\r\n"), "");
    EXPECT_NE(basicStructureFault("\tWHILE(x)\r\n"), "");
}

TEST(HostNames, IdentifiersAndFileListCommand)
{
    // A dot or digit may stand inside a name but not at its start, as the refused names below
    // show.
    for (const char *ok : {"a", "_x", "Btn_OK.Click", "A9"})
        EXPECT_TRUE(IsHostIdentifier(ok)) << ok;
    for (const char *bad : {"", "9a", ".a", "a%", "a b", "a-b", "a\"", "ä"})
        EXPECT_FALSE(IsHostIdentifier(bad)) << bad;
    // The name goes into the command without quotes, so names holding blanks, brackets, semicolons
    // or slashes, or starting with a dash or dot, must give no command at all.
    EXPECT_EQ(FileListCommand("main.rc"), "FileList main.rc ( NOTYPE ");
    EXPECT_EQ(FileListCommand("main-2_b.C"), "FileList main-2_b.C ( NOTYPE ");
    for (const char *bad : {"a;rm -rf ~", "a b.rc", "", "-rf", ".hidden", "$(id)", "x/main.rc", "a(b"})
        EXPECT_FALSE(FileListCommand(bad)) << bad;
}
