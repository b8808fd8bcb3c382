/*
 * Gives the designer tests their files, shell results and parsed scripts. Both file streams are
 * binary, so CR LF comes back byte for byte. A script goes through parse, which must load the
 * bytes before parsing them, and the file it returns can then go to rewrite.
 */
#include "DesignerTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <iterator>

#include <gtest/gtest.h>

namespace designer_test {

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::filesystem::path scratchDir()
{
    const auto *info = testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::path(ORVEXWS_TEST_ROOT) / "designer" / info->test_suite_name() / info->name();
    // Cleared first so that nothing left by an earlier run remains. The path depends only on suite
    // and test name, so a second call within one test wipes what the first one stored.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::filesystem::path goldenDir()
{
    return std::filesystem::path(ORVEXWS_SOURCE_DIR) / "tests/designer/golden";
}

CommandResult runCommand(const std::string &command)
{
    CommandResult result;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return result;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(p);
    // A command ending with exit 3 gives 3; one killed by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::unique_ptr<designer::CQhResFile> parse(const std::string &text)
{
    auto file = std::make_unique<designer::CQhResFile>("memory.rc");
    file->LoadFromBytes(text);
    file->ParseForEditing();
    return file;
}

std::string rewrite(designer::CQhResFile &file)
{
    file.ForEachRes([](designer::CQhRes &r) { r.MarkChanged(); });
    return file.ModelText();
}

} // namespace designer_test
