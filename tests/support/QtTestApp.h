// One widget application for a test executable of the library's windows, and a clock the
// tests move by hand.
#pragma once

#include "support/TickSource.h"

#include <QApplication>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "orvexws_test";
        static char *argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication *m_app = nullptr;
};

inline ::testing::Environment *const g_qtAppEnvironment = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

class FakeTicks final : public support::TickSource {
public:
    FakeTicks() : m_previous(support::SetTickSource(this)) {}
    ~FakeTicks() override { support::SetTickSource(m_previous); }
    uint64_t nowMs() const override { return m_now; }
    void advance(uint64_t ms) { m_now += ms; }

private:
    uint64_t m_now = 5'000'000;
    support::TickSource *m_previous;
};

// Where the tests leave their pictures of the windows.
inline QString grabPath(const char *name)
{
    std::filesystem::create_directories(GRABS_DIR);
    return QString::fromStdString((std::filesystem::path(GRABS_DIR) / name).string());
}
