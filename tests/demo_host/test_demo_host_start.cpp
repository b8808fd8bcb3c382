// The demo host program started where it cannot listen (every bind refused by a preloaded
// library): what it says must name the port it asked for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int code = -1;
    std::string said; // standard error
};

Outcome runRefusedEveryBind(std::vector<std::string> args)
{
    std::string preload = "LD_PRELOAD=" ORVEXWS_REFUSED_BIND;
    std::vector<char *> argv, envp{preload.data()};
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (char **e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(err[1]);
    Outcome run;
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
    const std::string profile = (std::filesystem::path(ORVEXWS_TEST_ROOT) / "demo-host-start.QPF").string();
    std::filesystem::remove(profile);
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
        const Outcome run = runRefusedEveryBind(args);
        EXPECT_EQ(run.code, 1) << run.said;
        EXPECT_NE(run.said.find(c.names), std::string::npos) << run.said;
        if (c.never)
            EXPECT_EQ(run.said.find(c.never), std::string::npos) << run.said;
        EXPECT_FALSE(std::filesystem::exists(profile));
    }
}
