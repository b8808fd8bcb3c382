// Test helpers; openssl runs with an argument vector (no shell) through fork and exec.
#include "crypt_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace crypt_test {

std::vector<uint8_t> fromHex(std::string_view hex)
{
    std::string digits;
    for (char c : hex)
        if (c != ' ')
            digits += c;
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::string toHex(const std::vector<uint8_t> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::vector<uint8_t> reverseEachBlock(std::vector<uint8_t> bytes, size_t blockSize)
{
    for (size_t i = 0; i + blockSize <= bytes.size(); i += blockSize)
        std::reverse(bytes.begin() + long(i), bytes.begin() + long(i + blockSize));
    return bytes;
}

std::vector<uint8_t> opensslEnc(const std::vector<std::string> &args, const std::vector<uint8_t> &input)
{
    std::vector<std::string> argv = {"openssl", "enc", "-nopad"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char *> cargv;
    for (auto &a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execvp("openssl", cargv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    size_t done = 0;
    while (done < input.size()) {
        ssize_t n = write(in[1], input.data() + done, input.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    close(in[1]);
    std::vector<uint8_t> result;
    uint8_t buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        result.insert(result.end(), buf, buf + n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "openssl enc failed";
    return result;
}

} // namespace crypt_test
