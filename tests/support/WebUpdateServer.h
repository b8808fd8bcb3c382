// The web-update tests' HTTPS peer: a certificate authority and a signing key made with the
// openssl command for each test (tests/host/webupdate/make_keys.sh), and
// tests/host/webupdate/web_update_server.py serving a folder on 127.0.0.1 with a certificate
// of that authority.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

// Runs a command line of the test's own making (fixed words and the test's folders).
inline void Sh(const std::string &command)
{
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

inline std::string ReadAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class WebUpdateServer {
public:
    // dir: a folder of the test's own. The authority and keys are made once per folder; a
    // second server there shares them. certificate: "srv" names 127.0.0.1, "wrong" another host.
    explicit WebUpdateServer(const fs::path &dir, std::string certificate = "srv")
        : m_dir(dir), m_site(dir / "site"), m_name(std::move(certificate))
    {
        fs::create_directories(m_site);
        Sh("sh '" ORVEXWS_SOURCE_DIR "/tests/host/webupdate/make_keys.sh' '" + dir.string() + "'");
        m_publicKey = ReadAll(dir / "sign.pub");
        while (!m_publicKey.empty() && std::isspace(static_cast<unsigned char>(m_publicKey.back())))
            m_publicKey.pop_back();
        start();
    }
    ~WebUpdateServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    std::string url(const std::string &path = {}) const { return "https://127.0.0.1:" + std::to_string(m_port) + "/" + path; }
    const fs::path &site() const { return m_site; }
    fs::path caFile() const { return m_dir / "ca.pem"; }
    fs::path otherCaFile() const { return m_dir / "other-ca.pem"; }
    const std::string &publicKey() const { return m_publicKey; }
    // The recorded posts, one "<query of the address>\t<content type>\t<body>" line each.
    std::string posts() const { return ReadAll(m_dir / (m_name + "-posts.txt")); }
    // The recorded Range requests, one "<path>\t<range>" line each.
    std::string ranges() const { return ReadAll(m_dir / (m_name + "-ranges.txt")); }
    // Every request the server answered, one "<method> <path>" line each.
    std::string requests() const { return ReadAll(m_dir / (m_name + "-requests.txt")); }

    // Publishes a file in the site and its detached Ed25519 signature (by the test's key, or
    // by another one) beside it.
    void Publish(const std::string &name, const std::string &text, bool otherKey = false) const
    {
        WriteAll(m_site / name, text);
        const std::string file = (m_site / name).string();
        Sh("openssl pkeyutl -sign -rawin -inkey '" + (m_dir / (otherKey ? "other.pem" : "sign.pem")).string() +
           "' -in '" + file + "' -out '" + file + ".sig'");
    }

    static std::string Sha256(const fs::path &file)
    {
        const fs::path out = file.string() + ".sha";
        Sh("sha256sum '" + file.string() + "' | cut -c1-64 > '" + out.string() + "'");
        std::string hex = ReadAll(out);
        fs::remove(out);
        return hex.substr(0, 64);
    }

private:
    void start()
    {
        const fs::path portFile = m_dir / (m_name + ".port");
        std::vector<std::string> args = {"python3",
                                         ORVEXWS_SOURCE_DIR "/tests/host/webupdate/web_update_server.py",
                                         "--root", m_site.string(), "--cert", (m_dir / (m_name + ".pem")).string(),
                                         "--key", (m_dir / (m_name + ".key")).string(), "--port-file", portFile.string(),
                                         "--posts", (m_dir / (m_name + "-posts.txt")).string(),
                                         "--ranges", (m_dir / (m_name + "-ranges.txt")).string(),
                                         "--requests", (m_dir / (m_name + "-requests.txt")).string(), "--lifetime", "60"};
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(::posix_spawnp(&m_pid, "python3", nullptr, nullptr, argv.data(), environ), 0);
        // The server writes its port by a rename once it listens.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(portFile) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(portFile)) << "the test server did not start";
        m_port = std::stoi(ReadAll(portFile));
    }

    fs::path m_dir;
    fs::path m_site;
    std::string m_name;
    std::string m_publicKey;
    pid_t m_pid = -1;
    int m_port = 0;
};
