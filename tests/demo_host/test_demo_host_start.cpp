// The demo host program started where it cannot listen: with one file descriptor left it gets
// no listening socket, and what it says must name the port it asked for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Run {
    int code = -1;
    std::string said; // standard error
};

Run runWithOneFreeDescriptor(std::vector<std::string> args)
{
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        const rlimit limit{4, 4}; // standard input, output, error and one more
        ::setrlimit(RLIMIT_NOFILE, &limit);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    Run run;
    char buffer[512];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
        run.said.append(buffer, size_t(n));
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

TEST(DemoHostStart, WithoutAPlaceToListenItEndsNamingThePortItAskedFor)
{
    const std::string host = ORVEXWS_BINARY_DIR "/bin/orvexws_demo_host";
    const std::string profile = (std::filesystem::temp_directory_path() / "demo-host-start.QPF").string();
    const struct {
        std::vector<std::string> flags;
        const char *names;
        const char *never;
    } cases[] = {
        {{}, "cannot listen on 127.0.0.1:3299: ", nullptr},
        {{"--any-port"}, "cannot listen on a free port of 127.0.0.1: ", "3299"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{host};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.insert(args.end(), {profile, "5"});
        const Run run = runWithOneFreeDescriptor(args);
        EXPECT_EQ(run.code, 1) << run.said;
        EXPECT_NE(run.said.find(c.names), std::string::npos) << run.said;
        if (c.never)
            EXPECT_EQ(run.said.find(c.never), std::string::npos) << run.said;
        EXPECT_FALSE(std::filesystem::exists(profile));
    }
}
