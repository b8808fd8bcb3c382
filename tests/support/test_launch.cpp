// Starting programs (real child processes), waiting with the message loop, cancelling,
// exit codes, process lists, and file copies and comparisons past 4 GiB on sparse files.
#include "support/ExecuteApp.h"
#include "support/FileCopy.h"
#include "support/DbgTrace.h"
#include "support/LibraryBoxes.h"
#include "support/CMsgDlg.h"

#include "platform/paths.h"
#include "QtTestApp.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs real child processes and real file copies and checks what comes back: exit codes, process
// lists, return values, box texts and file contents. The fixture gives its tests an empty
// directory of their own; they build inputs there with file() or sparse(), call the library, and
// read the outcome back, often through readTail(). A call that opens a modal box does not return
// until the box is answered, so answerNextBox() has to be queued before such a call. Where no
// answer is queued, the test also relies on no box coming up.
class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's
        // directory. The directory is removed before it is created because a run that crashed
        // never reached TearDown.
        m_dir = platform::paths::runtimeDir() / ("launch-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // With empty content no file is created and only the path comes back. Tests use that for
    // sources that must be missing and for files a child process writes; one that needs an
    // existing empty file opens a stream on the path itself.
    std::string file(const std::string &name, const std::string &content = {}) const
    {
        const fs::path p = m_dir / name;
        if (!content.empty())
            std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }

    // A sparse file of size bytes whose only data is tail at its very end.
    std::string sparse(const std::string &name, uint64_t size, const std::string &tail) const
    {
        const std::string p = (m_dir / name).string();
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        // Extending the length writes no data, so on a file system with holes several GiB cost
        // almost no space or time.
        EXPECT_EQ(::ftruncate(fd, off_t(size)), 0);
        // The subtraction is unsigned, so size must be at least the length of tail. For 5 GiB + 3
        // and four bytes the write starts at 5 GiB - 1.
        EXPECT_EQ(::pwrite(fd, tail.data(), tail.size(), off_t(size - tail.size())), ssize_t(tail.size()));
        ::close(fd);
        return p;
    }

    fs::path m_dir;
};

std::string readTail(const std::string &path, uint64_t offset, size_t n)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(offset));
    // The buffer starts as n zero bytes, so a missing or short file gives a string that fails the
    // comparison rather than an error here.
    std::string out(n, '\0');
    in.read(out.data(), std::streamsize(n));
    return out;
}

// Answers the next box (if one comes up) with the button.
void answerNextBox(QMessageBox::StandardButton button, std::string *text = nullptr)
{
    // A zero timer fires at the next turn of an event loop, which is the loop of the box the
    // following call opens. The lambda copies the pointer only, so the string behind text must
    // live until the box is answered.
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The text is taken before the click, since the click ends the box.
        if (text)
            *text = box->text().toStdString();
        box->button(button)->click();
    });
}

} // namespace

TEST(SplitCmdLine, Pieces)
{
    struct Case { const char *command, *program, *parameters; };
    // Parameters come back as separate pieces, and only a piece with a blank in it is quoted
    // again: "a" "b c" becomes a "b c". In the case with w at the end, the last piece keeps its
    // leading blank and is therefore quoted too. A missing closing quote is taken to be at the end
    // of the line.
    for (const Case &c : {
             Case{"notepad", "notepad", ""},
             Case{"x.exe a b", "x.exe", "\"a b\""},
             Case{"\"/opt/my tools/run\" \"first arg\"", "/opt/my tools/run", "\"first arg\""},
             Case{"\"/bin/prog\" \"a\" \"b c\"", "/bin/prog", "a \"b c\""},
             Case{"\"/bin/prog\" \"unclosed piece", "/bin/prog", "\"unclosed piece\""},
             Case{"\"no end", "no end", ""},
             Case{"prog x \"y z\" w", "prog", "\"y z\" \" w\""}, // before a quote: dropped
             Case{"lead \"quoted\"", "lead", "quoted"},      // a later quote keeps the leading program
         }) {
        std::string program, parameters;
        SplitCmdLine(c.command, program, parameters);
        EXPECT_EQ(program, c.program) << c.command;
        EXPECT_EQ(parameters, c.parameters) << c.command;
    }
    // The way back from a parameter string to arguments: the quotes go, and an empty pair stays as
    // an empty argument instead of vanishing.
    EXPECT_EQ(ParametersToArgv("a \"b c\" \"\" d"), (std::vector<std::string>{"a", "b c", "", "d"}));
}

TEST_F(Folder, RunsWaitsAndReportsTheExitCode)
{
    ProcessHandle process;
    const std::string trace = file("trace.trz");
    // With the third argument true the call comes back after the program has ended, so its exit
    // status can be read at once.
    EXPECT_EQ(ExecuteApp("/bin/sh \"-c\" \"exit 3\"", nullptr, true, 1, nullptr, nullptr, &process, false, &trace),
              kExecuteStarted);
    // The status is an optional; the assertion stops the test before an empty one is dereferenced.
    ASSERT_TRUE(process.exitStatus());
    EXPECT_EQ(*process.exitStatus(), 3);

    // The working folder and an argument with blanks reach the program as they were.
    const std::string out = (m_dir / "out.txt").string();
    ProcessHandle writer;
    // The shell takes the first argument after the script as $0. Had "two words" been split on the
    // way, $0 would be just "two". The relative out.txt shows in which folder the program ran.
    EXPECT_EQ(ExecuteApp("/bin/sh \"-c\" \"pwd > out.txt; echo $0 >> out.txt\" \"two words\"", nullptr,
                         true, 1, "open", m_dir.c_str(), &writer, false, nullptr),
              kExecuteStarted);
    std::ifstream in(out);
    std::string folder, rest;
    std::getline(in, folder);
    std::getline(in, rest);
    // Both sides are made canonical because pwd may spell the same folder differently when a
    // symbolic link is in the path.
    EXPECT_EQ(fs::canonical(folder), fs::canonical(m_dir));
    EXPECT_EQ(rest, "two words");
    // The trace file was named inside the directory that TearDown removes, so the name is not left
    // set.
    SetTrzName(nullptr);
}

TEST_F(Folder, NothingStartedIsZero)
{
    // Any value but 0 would do: it shows that the flag is cleared even when nothing could be
    // started.
    int cancel = 9;
    EXPECT_EQ(ExecuteApp("/no/such/program", &cancel, true, 1, nullptr, nullptr, nullptr, false, nullptr),
              kExecuteFailed);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(ExecuteApp("/bin/true", nullptr, false, 1, "explore", nullptr, nullptr, false, nullptr), kExecuteFailed)
        << "a verb there is no way to serve";
}

TEST_F(Folder, CancelEndsTheProgramAndIsNoSuccess)
{
    int cancel = 0;
    ProcessHandle process;
    // Started without waiting, so the program still sleeps when the wait below begins.
    ASSERT_EQ(ExecuteApp("/bin/sleep 30", &cancel, false, 1, nullptr, nullptr, &process, false, nullptr),
              kExecuteStarted);
    // The caller's window raises the cancel while the wait pumps its messages.
    QTimer::singleShot(100, [&] { cancel = 1; });
    int status = 0;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitWithMessageLoop(process, &cancel, nullptr, false, nullptr, &status));
    // Far less than the 30 seconds of the sleep, so the program must have been ended and not
    // waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    // The end by a signal is reported as 128 plus its number, here 128 + 9 = 137, which no caller
    // can take for the success value 0.
    EXPECT_EQ(status, 128 + SIGKILL);
    EXPECT_NE(status, 0);
}

TEST_F(Folder, WaitKeepsMessagesFlowingAndSeesTheEnd)
{
    ProcessHandle process;
    ASSERT_EQ(ExecuteApp("/bin/sh \"-c\" \"sleep 0.3; exit 0\"", nullptr, false, 1, nullptr, nullptr, &process, false,
                         nullptr),
              kExecuteStarted);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    // A start value the program cannot return, so the 0 checked later must have been written by
    // the wait.
    int status = -5;
    EXPECT_TRUE(WaitWithMessageLoop(process, nullptr, nullptr, false, nullptr, &status));
    EXPECT_EQ(status, 0);
    // A 20 ms timer could tick about 15 times in the 0.3 seconds; asking for more than 3 leaves
    // room for a loaded machine.
    EXPECT_GT(ticks, 3) << "the program's timers ran during the wait";
}

TEST_F(Folder, WatchingNewProcessesAndWaitingOffTheMainThread)
{
    ProcessHandle watched;
    // The process marks its last moment in a file: the wait is measured from there, as the
    // time a loaded machine takes to start it says nothing about the wait.
    const std::string last = file("last");
    EXPECT_EQ(ExecuteApp("/bin/sh \"-c\" \"sleep 0.2; : >" + last + "; exit 5\"", nullptr, true, 1, nullptr, nullptr,
                         &watched, true, nullptr),
              kExecuteStarted);
    // Read from the file clock, as only times of the same clock can be subtracted from a file's
    // write time.
    const auto returned = fs::file_time_type::clock::now();
    EXPECT_EQ(watched.exitStatus(), std::optional<int>(5));
    // last_write_time throws for a missing file, so its existence is asserted first.
    ASSERT_TRUE(fs::exists(last));
    EXPECT_LT(returned - fs::last_write_time(last), std::chrono::milliseconds(700))
        << "the end of the process wakes the wait, not the next poll";

    // A download thread of the web update waits without a message loop.
    ProcessHandle ends, cancelled;
    ASSERT_EQ(ExecuteApp("/bin/sh \"-c\" \"exit 4\"", nullptr, false, 1, nullptr, nullptr, &ends, false, nullptr),
              kExecuteStarted);
    ASSERT_EQ(ExecuteApp("/bin/sleep 30", nullptr, false, 1, nullptr, nullptr, &cancelled, false, nullptr),
              kExecuteStarted);
    // The start values are the opposite of the expected results, so a wait that never set them
    // would be noticed.
    int status4 = -1, statusKilled = -1;
    bool ok4 = false, okKilled = true;
    // The worker writes these locals by reference and they are read after join(), so no lock is
    // needed.
    std::thread worker([&] {
        ok4 = WaitWithMessageLoop(ends, nullptr, nullptr, false, nullptr, &status4);
        int cancel = 1; // the user cancelled the download meanwhile
        // The flag is already set when the wait begins, so the sleeping program is ended without
        // any message loop to raise the cancel.
        okKilled = WaitWithMessageLoop(cancelled, &cancel, nullptr, false, nullptr, &statusKilled);
    });
    worker.join();
    EXPECT_TRUE(ok4);
    EXPECT_EQ(status4, 4);
    EXPECT_FALSE(okKilled);
    EXPECT_EQ(statusKilled, 128 + SIGKILL);
}

TEST_F(Folder, NewProcessesOfAStart)
{
    ProcList before, after;
    ASSERT_TRUE(K32EnumProcesses(before, nullptr, nullptr));
    // The iterator points into before and is used again near the end of the test, so that list
    // must not change in between.
    const auto self = std::find_if(before.begin(), before.end(),
                                   [](const ProcEntry &e) { return e.th32ProcessID == uint32_t(::getpid()); });
    ASSERT_NE(self, before.end());
    EXPECT_EQ(self->szExeFile, fs::read_symlink("/proc/self/exe").string());
    EXPECT_GE(self->cntThreads, 1u);

    ProcessHandle child;
    ASSERT_EQ(ExecuteApp("/bin/sleep 5", nullptr, false, 1, nullptr, nullptr, &child, false, nullptr),
              kExecuteStarted);
    // Until the exec is done the child still shows this program's file; wait for sleep's.
    for (int i = 0; i < 200 && fs::read_symlink("/proc/" + std::to_string(child.pid()) + "/exe").filename() != "sleep"; ++i)
        ::usleep(5'000);
    // With the earlier list as second argument, processes already in it are left out of the
    // result.
    ASSERT_TRUE(K32EnumProcesses(after, &before, nullptr));
    const auto found = std::find_if(after.begin(), after.end(),
                                    [&](const ProcEntry &e) { return e.th32ProcessID == uint32_t(child.pid()); });
    ASSERT_NE(found, after.end());
    EXPECT_EQ(fs::path(found->szExeFile).filename(), "sleep");
    EXPECT_EQ(found->th32ParentProcessID, uint32_t(::getpid()));
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [](const ProcEntry &e) { return e.th32ProcessID == uint32_t(::getpid()); }),
              0)
        << "this process was known before";

    // A reused id with another program counts as new.
    ProcEntry reused = *self;
    // Same id, different file: a match needs both, since the system hands out the ids of ended
    // processes again.
    reused.szExeFile = "/usr/bin/other";
    EXPECT_FALSE(IsInProcList(reused, &before));
    EXPECT_FALSE(AcceptCommDlgWnd(&after, nullptr));
    // Ends the sleep now, or it would go on for up to 5 seconds after the test.
    child.terminate();
}

TEST_F(Folder, CompareFiles)
{
    // a and b have the same length, so only their contents can tell them apart. The names e1 and
    // e2 do not exist as files yet.
    const std::string a = file("a", "same bytes, last differs: X"), b = file("b", "same bytes, last differs: Y"),
                      c = file("c", "same bytes, last differs: X"), empty1 = file("e1"), empty2 = file("e2");
    std::ofstream(empty1).flush();
    std::ofstream(empty2).flush();
    EXPECT_FALSE(CmpFiles(a, b));
    EXPECT_TRUE(CmpFiles(a, c));
    EXPECT_FALSE(CmpFiles(empty1, empty2)) << "empty files are no match";
    EXPECT_FALSE(CmpFiles(a, file("missing")));
    // This file begins with all the bytes of a, so only the extra byte at the end makes the
    // difference.
    EXPECT_FALSE(CmpFiles(a, file("longer", "same bytes, last differs: X!")));
}

TEST_F(Folder, PastFourGiB)
{
    // Cut to 32 bits this size would be 1 GiB + 3, so a narrow counter anywhere gives a clearly
    // wrong length or percentage.
    const uint64_t size = (5ull << 30) + 3;
    const std::string source = sparse("big", size, "TAIL"), target = (m_dir / "copy").string();
    const auto before = std::chrono::steady_clock::now();
    // The switch is static and would apply to later boxes too, so it is on just while this box is
    // built.
    CMsgDlg::SetDLL_Resources(true);
    CMsgDlg box(30732, "Copy", nullptr, true, true, 0, nullptr, nullptr, nullptr, nullptr, true, true, 0, 0);
    CMsgDlg::SetDLL_Resources(false);
    EXPECT_TRUE(AuxCopyFile(source, target, &box, _COPY_REPLACE));
    EXPECT_EQ(fs::file_size(target), size);
    EXPECT_EQ(readTail(target, size - 4, 4), "TAIL");
    EXPECT_EQ(box.GetLevelProgress(1), 100);
    EXPECT_TRUE(CmpFiles(source, target));

    // Same size and same holes as the source; just the last two bytes differ, and both lie past
    // the 5 GiB mark.
    const std::string other = sparse("other", size, "TALE");
    EXPECT_FALSE(CmpFiles(source, other)) << "a difference past 4 GiB";
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));
}

TEST_F(Folder, CopyFlags)
{
    const std::string source = file("src", "new content");
    const std::string emptyTarget = file("empty");
    std::ofstream(emptyTarget).flush();
    // No answer is queued here: a question would block the test.
    EXPECT_TRUE(AuxCopyFile(source, emptyTarget, nullptr, _COPY_PROMPT)) << "an empty target is no target";
    EXPECT_EQ(readTail(emptyTarget, 0, 11), "new content");

    const std::string old = file("old", "old content");
    std::string said;
    // Queued before the copy, which returns once the box is closed.
    answerNextBox(QMessageBox::No, &said);
    EXPECT_FALSE(AuxCopyFile(source, old, nullptr, _COPY_PROMPT));
    EXPECT_EQ(said, "File '" + old + "' already exists. OK to replace '" + old + "' with '" + source + "' ?");
    EXPECT_EQ(readTail(old, 0, 11), "old content");
    answerNextBox(QMessageBox::Yes);
    EXPECT_TRUE(AuxCopyFile(source, old, nullptr, _COPY_PROMPT));
    EXPECT_EQ(readTail(old, 0, 11), "new content");

    const std::string kept = file("kept", "kept content");
    answerNextBox(QMessageBox::Ok, &said);
    EXPECT_FALSE(AuxCopyFile(source, kept, nullptr, _COPY_SKIP | _COPY_SHOW_ERRORS));
    EXPECT_EQ(said, "'" + kept + "' already exists. Skips copy because _COPY_SKIP was requested.");
    EXPECT_FALSE(AuxCopyFile(source, kept, nullptr, _COPY_SKIP)) << "no box without the show flag";
    EXPECT_TRUE(AuxCopyFile(source, kept, nullptr, _COPY_REPLACE));

    answerNextBox(QMessageBox::Ok, &said);
    EXPECT_FALSE(AuxCopyFile(file("none"), kept, nullptr, _COPY_SHOW_ERRORS));
    EXPECT_EQ(said, "Error: source file '" + file("none") + "' does not exist.");
    answerNextBox(QMessageBox::Ok, &said);
    // The parent folder does not exist, so the open fails with ENOENT, the 2 in the expected text.
    EXPECT_FALSE(AuxCopyFile(source, (m_dir / "no" / "folder").string(), nullptr, _COPY_SHOW_ERRORS));
    EXPECT_EQ(said, "Error 2 trying to open '" + (m_dir / "no" / "folder").string());
}

TEST_F(Folder, CopyOntoItselfKeepsTheFile)
{
    const std::string content = "a file that must survive being copied onto itself";
    const std::string source = file("self", content);
    // A hard link is a second name for the same file. Comparing paths cannot reveal that, so this
    // case needs the identity of the files themselves.
    ASSERT_EQ(::link(source.c_str(), (m_dir / "hard").c_str()), 0);
    const std::string dotted = (m_dir / "." / "self").string();
    struct Case { const char *name; std::string target; unsigned flags; };
    for (const Case &c : {Case{"same name", source, _COPY_REPLACE},
                          Case{"./ in the path", dotted, _COPY_REPLACE},
                          Case{"hard link", (m_dir / "hard").string(), _COPY_REPLACE},
                          Case{"same name, asked", source, _COPY_PROMPT},
                          Case{"hard link, asked", (m_dir / "hard").string(), _COPY_PROMPT}}) {
        std::string said;
        // The low three bits hold the copy mode. Only the asking mode opens a box, and Yes lets
        // the copy go as far as it can. For the other modes nothing may be queued, as an answer
        // that finds no box fails its assertion.
        if ((c.flags & 7) == _COPY_PROMPT)
            answerNextBox(QMessageBox::Yes);
        EXPECT_FALSE(AuxCopyFile(source, c.target, nullptr, c.flags)) << c.name;
        // Opening the target for writing with truncation would empty the source as well; size and
        // content show that this never happened.
        EXPECT_EQ(fs::file_size(source), content.size()) << c.name;
        EXPECT_EQ(readTail(source, 0, content.size()), content) << c.name;
        // For the three replacing cases the copy is tried again with errors shown, to see that the
        // refusal is reported as EBUSY.
        if (c.flags == _COPY_REPLACE) {
            answerNextBox(QMessageBox::Ok, &said);
            EXPECT_FALSE(AuxCopyFile(source, c.target, nullptr, _COPY_SHOW_ERRORS)) << c.name;
            EXPECT_EQ(said, "Error " + std::to_string(EBUSY) + " trying to open '" + c.target) << c.name;
        }
    }
}
