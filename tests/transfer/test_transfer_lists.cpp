// Transfer lists: PC folder trees in temporary folders with links and dot entries, host files
// and folder trees from the cycle test host's file store (by listing and by FIND), empty
// folders made on the other side after one question, and whole lists transferred.
#include "ftx_test_support.h"

#include "session/SessionTrace.h"

#include "transfer/FtxServices.h"
#include "transfer/HostFolders.h"
#include "transfer/TransferList.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using namespace transfer;
using ftxtest::FtxTest;
using ftxtest::Transport;
namespace fs = std::filesystem;

// Stands in for the user at both the folder walks and HostDirectory. A test sets the answers
// beforehand and then counts or reads what was recorded, so a question asked twice or a message
// shown needlessly is noticed.
class ScriptedWalkUser : public TreeWalkUser {
public:
    void showMessage(const std::string &text) override { messages.push_back(text); }
    // The comma records the text and then answers no. A failed read is therefore tried once and
    // ends, and its retry question is found in messages next to the plain messages.
    bool askRetry(const std::string &text) override { return messages.push_back(text), false; }
    void pump() override {}
    void status(const std::string &) override {}
    bool askCreateFolders(const std::string &text, bool *settle) override
    {
        // Recorded before the answer is given, so a No is counted as a question too. settle is
        // written on each call, since it is the caller's variable and carries "do not ask again"
        // back to the walk.
        questions.push_back(text);
        *settle = settleAnswer;
        return answer;
    }
    void showProgress(const std::string &, size_t) override {}
    bool folderCanceled() const override { return canceled; }

    bool answer = true, settleAnswer = false, canceled = false;
    std::vector<std::string> messages, questions;
};

// Reduces a list to source and target in list order, so comparing the result with a vector checks
// the order of the entries as well as their names.
std::vector<std::pair<std::string, std::string>> pairs(const TransferList &list)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto &e : list.entries())
        out.emplace_back(e.source, e.target);
    return out;
}

// Adds the scripted user and the folder question to the connected test host of FtxTest. Tests that
// talk to the host call connect first; those that only read PC folders do without it.
class TransferLists : public FtxTest {
protected:
    void SetUp() override
    {
        FtxTest::SetUp();
        // Ends in a slash, so tests can append a relative name directly and can also pass pc
        // itself as a target folder.
        pc = localDir.string() + "/";
    }
    // Walks made here share the fixture's user and question. An answer settled in one call
    // therefore still holds in the next, until question.reset() opens it again.
    TreeWalk walk() { return TreeWalk{link, NameRules{}, user, question}; }

    ScriptedWalkUser user;
    CreateFolderQuestion question;
    std::string pc;
};

TEST_F(TransferLists, PcTreesSkipLinksDotsAndOddFiles)
{
    ftxtest::writeFile(local("top/a.txt"), "aaa");
    ftxtest::writeFile(local("top/sub/b.txt"), "bb");
    ftxtest::writeFile(local("top/.cfg/c.txt"), "c");
    // One link leads to a folder and the next to a file. Following the first would pull all of
    // /etc into the list, and the second would send a.txt twice under two names.
    fs::create_symlink("/etc", local("top/etc"));
    fs::create_symlink(local("top/a.txt"), local("top/alias.txt"));
    // A named pipe is neither a file nor a folder. Opening one to read would block until a writer
    // came, so the walk has to leave it out by its type.
    ASSERT_EQ(::mkfifo(local("top/pipe").c_str(), 0600), 0);
    TransferList list;
    TreeWalk w = walk();
    EXPECT_EQ(AddLocalTreeToList(list, pc + "top/", "/usr/=.=:s", w), ListResult::Done);
    using P = std::pair<std::string, std::string>;
    // In the target mask each = takes over the name or the extension, the path below the chosen
    // folder goes between /usr/ and the name, and the :s suffix stays at the end. The folder top
    // itself is part of the target.
    EXPECT_EQ(pairs(list), (std::vector<P>{{pc + "top/.cfg/c.txt", "/usr/top/.cfg/c.txt:s"},
                                           {pc + "top/a.txt", "/usr/top/a.txt:s"},
                                           {pc + "top/sub/b.txt", "/usr/top/sub/b.txt:s"}}));
    // 3 + 1 + 2 bytes, from a.txt, c.txt and b.txt; the links and the pipe add nothing.
    EXPECT_EQ(list.totalSize(), 6u);
    EXPECT_EQ(list.entries()[1].size, 3u);

    // Files of one folder by mask: no folders, no links.
    TransferList listed;
    EXPECT_EQ(AddLocalFilesToList(listed, pc + "top", "*.txt", "=.=", w), ListResult::Done);
    // alias.txt fits the mask too but is a link, and sub/b.txt lies a level deeper. A target mask
    // without a folder gives the bare name.
    EXPECT_EQ(pairs(listed), (std::vector<P>{{pc + "top/a.txt", "a.txt"}}));
}

TEST_F(TransferLists, ADroppedPathThatCannotBeNamedKeepsTheEntriesBeforeIt)
{
    ftxtest::writeFile(local("one.txt"), "1");
    ftxtest::writeFile(local("\xE4\xB8\xAD.txt"), "2");
    TransferList list;
    TreeWalk w = walk();
    // The first path can be named on the host and the second, with its non-ASCII character,
    // cannot. The call reports the refusal, yet what it added before that stays in the list, so a
    // caller that sees Refused must decide what to do with a partly filled list.
    EXPECT_EQ(ListDroppedFiles(list, {pc + "one.txt", pc + "\xE4\xB8\xAD.txt"}, "/usr/=.=", w), ListResult::Refused);
    // The refused name is the full PC path as it was dropped, not the host name it would have had.
    EXPECT_EQ(w.refusedName, pc + "\xE4\xB8\xAD.txt");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.entries()[0].target, "/usr/one.txt");
    EXPECT_EQ(list.entries()[0].size, 1u);
}

TEST_F(TransferLists, AFullListRefusesFurtherEntries)
{
    const TransferEntry sent{CTransferFile::kSend, "/pc/a.txt", "/usr/a.txt", 5};
    TransferList full;
    // The same entry goes in each time, so repeated entries are kept and count towards the limit.
    // The assertion stops the loop at the first early refusal instead of reporting thousands.
    for (size_t i = 0; i < TransferList::kMaxEntries; ++i)
        ASSERT_TRUE(full.add(sent));
    EXPECT_FALSE(full.add(sent));
}

TEST_F(TransferLists, EmptyPcFoldersAreMadeOnTheHostAfterOneQuestion)
{
    connect(Transport::Tcp);
    ftxtest::writeFile(local("tree/a.txt"), "a");
    fs::create_directories(local("tree/empty1"));
    fs::create_directories(local("tree/empty2"));
    TransferList list;
    user.settleAnswer = true; // "do not ask again", Yes
    TreeWalk w = walk();
    EXPECT_EQ(AddLocalFolderTree(list, pc + "tree", "*", "/up/", ":S", w), ListResult::Done);
    EXPECT_EQ(pairs(list), (std::vector<std::pair<std::string, std::string>>{{pc + "tree/a.txt", "/up/tree/a.txt:S"}}));
    // There are two empty folders but one question, because the first answer was settled and
    // covers the second.
    EXPECT_EQ(user.questions.size(), 1u);
    EXPECT_TRUE(fs::is_directory(hostFile("/up/tree/empty1:S")));
    EXPECT_TRUE(fs::is_directory(hostFile("/up/tree/empty2:S")));
    EXPECT_TRUE(hostSaw("CREATE /up/tree/empty1/:S"));

    // No, settled: no further question and no folder in the same operation.
    question.reset();
    // Now there are three empty folders, and the settled No must cover them all: one question
    // again, and nothing made under /other.
    user.answer = false;
    user.questions.clear();
    fs::create_directories(local("tree/empty3"));
    TransferList again;
    EXPECT_EQ(AddLocalFolderTree(again, pc + "tree", "*", "/other/", ":S", w), ListResult::Done);
    EXPECT_EQ(user.questions.size(), 1u);
    EXPECT_FALSE(fs::exists(hostFile("/other/tree/empty1:S")));
}

TEST_F(TransferLists, AServerWithoutFolderCreationIsNotAskedToMakeFolders)
{
    // Set before connect, so the link comes up with a server too old to create folders.
    hostVersion = 299;
    connect(Transport::Udp);
    fs::create_directories(local("tree/empty"));
    std::string traced;
    session::TraceSwitch oldSwitch = session::setTraceSwitch([] { return true; });
    session::TraceSink oldSink = session::setTraceSink([&traced](std::string_view t) { traced += t; });
    TransferList list;
    TreeWalk w = walk();
    const ListResult listed = AddLocalFolderTree(list, pc + "tree", "*", "/up/", ":S", w);
    // The old sink and switch go back before the first expectation. The sink writes to the local
    // string traced, so it must not stay installed once this test returns.
    session::setTraceSink(std::move(oldSink));
    session::setTraceSwitch(std::move(oldSwitch));
    EXPECT_EQ(listed, ListResult::Done);
    // The missing feature is found before the user is asked: there is no question, no CREATE
    // request, and only the trace tells why. The walk still ends as Done, since an empty folder
    // that cannot be made is no failure of the list.
    EXPECT_TRUE(user.questions.empty());
    EXPECT_NE(traced.find("Feature: \"Creation ORVEX folder\" is NOT supported: requires new QWindows connection"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(hostFile("/up/tree/empty:S")));
    EXPECT_FALSE(hostSaw("CREATE"));
}

TEST_F(TransferLists, HostFolderCreationAndExistence)
{
    connect(Transport::Tcp);
    fs::create_directories(hostFile("/have:S"));
    EXPECT_TRUE(HostFileExists(link, "/have:S"));
    EXPECT_FALSE(HostFileExists(link, "/nothing:S"));
    EXPECT_TRUE(CreateORVEXDir(link, "/have:S"));
    EXPECT_FALSE(hostSaw("CREATE")); // an existing folder needs no request
    // The parent folder a does not exist either; one request makes both levels. The suffix goes to
    // the host as it was typed, in lower case, while the folder is found under :S.
    EXPECT_TRUE(CreateORVEXDir(link, "a/b:s"));
    EXPECT_TRUE(hostSaw("CREATE a/b/:s"));
    EXPECT_TRUE(fs::is_directory(hostFile("a/b:S")));
    // The folder comes from the CREATE request alone, not as a side effect of writing a file into
    // it.
    EXPECT_FALSE(hostSaw("TCP_WRITE"));
    EXPECT_FALSE(CreateORVEXDir(link, ""));
}

// The folder test asks the host's folder feature (the user hears when the server lacks it) and
// tries the creation all the same, every step traced.
TEST_F(TransferLists, TheFolderTestAsksTheFeatureAndTracesItsSteps)
{
    connect(Transport::Tcp);
    struct Case {
        const char *what;
        bool feature, exists;
        std::vector<std::string> traced;
    };
    // The cases run in this order on one host store: the first makes t1, the second finds it
    // there, and the third needs the fresh name t2 to reach the creation again.
    const Case cases[] = {
        {"made", true, false,
         {"CreateORVEXDir(t1:s): (IN)", "(Step 1) NewFtx support ?", "(Step 2) Check Existance",
          "_CreateORVEXDir(t1:s): (IN)", "CreateORVEXDir(t1:s): (Step 1) Creation", "Succeeded to make dir 't1:s'",
          "_CreateORVEXDir(t1:s): (OUT)- bRc=TRUE", "CreateORVEXDir(t1:s): (OUT)- bRc=TRUE"}},
        {"there already", true, true, {"(Step 2) Check Existance", "t1:s dir already exists", "(OUT)- bRc=TRUE"}},
        {"without the feature", false, false,
         {"Feature is NOT supported: requires new QWindows connection", "(Step 2) Check Existance",
          "Succeeded to make dir 't2:s'"}},
    };
    int asked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Counts the call and then answers with the case's flag, so the total after the loop shows
        // that even a folder that already exists asks the feature first.
        link.hostMakesFolders = [&] { return ++asked, c.feature; };
        std::string traced;
        session::TraceSwitch oldSwitch = session::setTraceSwitch([] { return true; });
        session::TraceSink oldSink = session::setTraceSink([&traced](std::string_view t) { traced += t; });
        const bool made = CreateORVEXDir(link, c.feature ? "t1:s" : "t2:s");
        session::setTraceSink(std::move(oldSink));
        session::setTraceSwitch(std::move(oldSwitch));
        EXPECT_TRUE(made);
        size_t at = 0;
        for (const std::string &line : c.traced) {
            // Each search starts where the last match began, so the lines must appear in the
            // listed order. After a miss the position is npos, and the remaining lines of that
            // case fail as well.
            at = traced.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << " in " << traced;
        }
        // The inner function is traced only when a creation is tried, so its name is missing
        // exactly when the folder was there already.
        EXPECT_EQ(traced.find("_CreateORVEXDir") == std::string::npos, c.exists) << traced;
    }
    EXPECT_EQ(asked, 3) << "every test asks the feature";
}

// The parameter is the session level. Below kListingLevel the host's files are read by FIND, from
// it on by a listing, and both readers must lead to the same lists apart from hidden files.
class HostLists : public TransferLists, public ::testing::WithParamInterface<int> {};

TEST_P(HostLists, HostFilesAndTreesByEveryReader)
{
    connect(Transport::Tcp);
    link.sessionLevel = GetParam();
    ftxtest::writeFile(hostFile("/data/report.txt:S"), "report");
    ftxtest::writeFile(hostFile("/data/notes:S"), "no extension");
    ftxtest::writeFile(hostFile("/data/.hidden:S"), "hidden");
    ftxtest::writeFile(hostFile("/data/sub/deep.txt:S"), "deep");
    fs::create_directories(hostFile("/data/sub/empty:S"));

    HostDirectory dir(link, user, false);
    TransferList list;
    TreeWalk w = walk();
    EXPECT_EQ(FillHostFileList(list, dir, "/data/*.*:S", pc, w), ListResult::Done);
    using P = std::pair<std::string, std::string>;
    // A host name without an extension gets a closing dot on the PC: notes becomes notes. while
    // report.txt stays as it is. The folder sub matches the mask but is no file, so it is left
    // out.
    std::vector<P> want{{"/data/notes:S", pc + "notes."}, {"/data/report.txt:S", pc + "report.txt"}};
    if (link.sessionLevel < kListingLevel) // FIND has no hidden flag
        want.insert(want.begin(), P{"/data/.hidden:S", pc + ".hidden"});
    EXPECT_EQ(pairs(list), want);
    // report holds 6 bytes and notes 12, which makes 18; with FIND the 6 bytes of .hidden bring it
    // to 24.
    EXPECT_EQ(list.totalSize(), 6u + 12u + (link.sessionLevel < kListingLevel ? 6u : 0u));

    TransferList tree;
    // The host now puts dot entries into its listings, and the tree expected below is the same for
    // both readers, so these entries must add nothing to it.
    if (link.sessionLevel >= kListingLevel)
        files->listDotEntries(true);
    HostDirectory all(link, user, true);
    EXPECT_EQ(AddHostFolderTree(tree, all, "/data/sub/:S", "*.*", pc, w), ListResult::Done);
    EXPECT_EQ(pairs(tree), (std::vector<P>{{"/data/sub/deep.txt:S", pc + "sub/deep.txt"}}));
    EXPECT_EQ(user.questions.size(), 1u); // the empty folder
    EXPECT_TRUE(fs::is_directory(local("sub/empty")));

    // The list moves whole.
    for (const auto &e : tree.entries())
        EXPECT_TRUE(run(e.direction, e.source, e.target, opt::kReplace, TranslateMode::None).ok) << e.source;
    EXPECT_TRUE(ftxtest::sameFiles(local("sub/deep.txt"), hostFile("/data/sub/deep.txt:S")));
}

TEST_P(HostLists, AHostStartedPatternMovesEveryFileItMatches)
{
    connect(Transport::Tcp);
    link.sessionLevel = GetParam();
    ftxtest::writeFile(hostFile("/data/a.txt:S"), "aaa");
    ftxtest::writeFile(hostFile("/data/b.txt:S"), "bb");
    QuietTransferOwner quiet(opt::kReplace | opt::kQuiet);
    // One request with a pattern is expanded into one transfer for each match, and 0 means that
    // all of them succeeded. The owner is quiet, so the reason of a failure is read from
    // lastError.
    EXPECT_EQ(RunFtx(link, quiet, {"/data/*.*:S", pc, CTransferFile::kReceive}), 0u) << quiet.lastError;
    for (const char *name : {"a.txt", "b.txt"})
        EXPECT_TRUE(ftxtest::sameFiles(local(name), hostFile(std::string("/data/") + name + ":S"))) << name;

    ftxtest::writeFile(local("out/x.log"), "x");
    ftxtest::writeFile(local("out/y.log"), "yy");
    ftxtest::writeFile(local("out/z.txt"), "not matched");
    // Makes the folder /up alone: the path of a file in it is mapped into the host's store and its
    // parent is created.
    fs::create_directories(hostFile("/up/x.log:S").parent_path());
    EXPECT_EQ(RunFtx(link, quiet, {pc + "out/*.log", "/up/=.=:S", CTransferFile::kSend}), 0u) << quiet.lastError;
    for (const char *name : {"x.log", "y.log"})
        EXPECT_TRUE(ftxtest::sameFiles(local(std::string("out/") + name), hostFile(std::string("/up/") + name + ":S")))
            << name;
    EXPECT_FALSE(fs::exists(hostFile("/up/z.txt:S")));
}

INSTANTIATE_TEST_SUITE_P(Levels, HostLists, ::testing::Values(1, 2),
                         [](const auto &c) { return c.param < kListingLevel ? "Find" : "Listing"; });

TEST_F(TransferLists, AHostTreeNeverLeavesTheLocalBase)
{
    connect(Transport::Tcp);
    link.sessionLevel = kListingLevel;
    ftxtest::writeFile(hostFile("/t/out/x.txt:S"), "x");
    fs::create_directories(local("base"));
    fs::create_directories(local("elsewhere"));
    // The host folder out would land on base/out, which is a link to a folder outside the base. A
    // check of the path's text alone would let it pass, so the link itself has to be noticed.
    fs::create_symlink(local("elsewhere"), local("base/out"));
    HostDirectory dir(link, user, false);
    TransferList list;
    TreeWalk w = walk();
    EXPECT_EQ(AddHostFolderTree(list, dir, "/t/out/:S", "*.*", pc + "base", w), ListResult::Refused);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(MakeLocalFolders(pc + "base", pc + "base/out/deeper"));
    EXPECT_FALSE(fs::exists(local("elsewhere/deeper")));
    // Here the path lies beside the base without any link. The call after it shows that two
    // missing levels inside the base are made at once, so the refusals above are not general.
    EXPECT_FALSE(MakeLocalFolders(pc + "base", pc + "other/x"));
    EXPECT_TRUE(MakeLocalFolders(pc + "base", pc + "base/new/deeper"));
}

TEST_F(TransferLists, ListingCodesAreReported)
{
    connect(Transport::Tcp);
    link.sessionLevel = kListingLevel;
    HostDirectory dir(link, user, false);
    EXPECT_FALSE(dir.Read(dirmask::kFiles, "/missing/*.*:S", false, false));
    EXPECT_EQ(dir.lastResult(), 2);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].find("/missing/*.*:S"), std::string::npos);

    // The folder made below does exist, so this read can fail only by the scripted code. The
    // message expected is the retry question, which the scripted user answers with no.
    files->script(411, sessiontest::HostFileStore::Fault::ErrorCode, 1001);
    user.messages.clear();
    fs::create_directories(hostFile("/here:S"));
    EXPECT_FALSE(dir.Read(dirmask::kFiles, "/here/*.*:S", false, false)); // Cancel
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].find("busy"), std::string::npos);
}

TEST_F(TransferLists, AFindAnswerWithACodeIsNoList)
{
    connect(Transport::Tcp);
    link.sessionLevel = 1;
    fs::create_directories(hostFile("/empty:S"));
    HostDirectory dir(link, user, false);
    // The host answers a FIND in an empty folder with a code. The read gives no result instead of
    // an empty list, and findRefused lets the caller tell this apart without a message to the
    // user.
    EXPECT_FALSE(dir.Read(dirmask::kFindFiles, "/empty/*.*:S", false, false));
    EXPECT_TRUE(dir.findRefused());
    EXPECT_TRUE(user.messages.empty()); // silently
    ftxtest::writeFile(hostFile("/full/a.txt:S"), "a");
    const auto listed = dir.Read(dirmask::kFindFiles, "/full/*.*:S", false, false);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->items.size(), 1u);
    // The same object is used again: the flag belongs to the latest read and is cleared by one
    // that succeeds.
    EXPECT_FALSE(dir.findRefused());
}

TEST_F(TransferLists, ASerialLinesListingIsTakenFromWhereTheHostWroteIt)
{
    connect(Transport::Tcp);
    link.sessionLevel = kListingLevel;
    ftxtest::writeFile(hostFile("/serial/a.txt:S"), "a");
    ftxtest::writeFile(hostFile("/serial/b.txt:S"), "bb");
    // What the host writes into the line's framing layer is the listing it would name as a file.
    HostDirectory network(link, user, false);
    // The raw listing is fetched while the link still counts as a network one. It has to happen
    // before serialLine is set, because from then on reads take their bytes from serialListing.
    const auto written = network.FetchListing("/serial/*.*:S", dirmask::kFiles);
    ASSERT_TRUE(written);
    const auto networkListed = network.Read(dirmask::kFiles, "/serial/*.*:S", false, false);
    ASSERT_TRUE(networkListed);
    int taken = 0;
    link.serialLine = true;
    link.serialListing = [&]() -> std::optional<std::vector<uint8_t>> {
        ++taken;
        return written;
    };
    HostDirectory serial(link, user, false);
    const auto listed = serial.Read(dirmask::kFiles, "/serial/*.*:S", false, false);
    ASSERT_TRUE(listed);
    // The listing is taken once for each read; a second call would ask the line for bytes the host
    // wrote only once.
    EXPECT_EQ(taken, 1);
    ASSERT_EQ(listed->items.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(listed->items[i].name, networkListed->items[i].name);
    // Nothing written there: no listing, not an empty one.
    link.serialListing = [] { return std::optional<std::vector<uint8_t>>(); };
    EXPECT_FALSE(serial.Read(dirmask::kFiles, "/serial/*.*:S", false, false));
}

TEST_F(TransferLists, EntryQuestionsOfTheHost)
{
    connect(Transport::Tcp);
    link.sessionLevel = kListingLevel;
    ftxtest::writeFile(hostFile("/q/file.txt:S"), "f");
    fs::create_directories(hostFile("/q/folder:S"));
    HostDirectory dir(link, user, false);
    EXPECT_EQ(dir.FolderKind("/q/folder:S"), kind::kDirectory);
    EXPECT_FALSE(dir.FolderKind("/q/file.txt:S"));
    // Starts as true so that the false expected below proves the call wrote it.
    bool library = true;
    EXPECT_EQ(dir.FindEntryOfKind(dirmask::kFindFiles, "/q/file.txt:S", &library), 1);
    EXPECT_FALSE(library);
    EXPECT_EQ(dir.FindEntryOfKind(dirmask::kFolders, "/q/file.txt:S", &library), 0);
    EXPECT_EQ(dir.CurrentFolder(), "/:A");
    // Starts at a value the search is not expected to give, so the index is known to come from the
    // call. The letter is asked for in lower case and found as S.
    size_t selected = 9;
    const auto drives = dir.DrivesByFind('s', &selected);
    ASSERT_TRUE(drives);
    ASSERT_FALSE(drives->empty());
    EXPECT_EQ((*drives)[selected].letter, 'S');
    const auto listed = dir.ReadByListing(dirmask::kDrives, "", false, false);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->drives.size(), drives->size());
    EXPECT_TRUE(listed->items.empty()); // drive records fill only the drive list
}

} // namespace
