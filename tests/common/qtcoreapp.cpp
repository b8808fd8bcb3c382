// Gives the test executable the QCoreApplication that the message queue and its pumps run on.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QtCoreApp : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "orvexws-test";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

[[maybe_unused]] ::testing::Environment *const qtCoreApp = ::testing::AddGlobalTestEnvironment(new QtCoreApp);

} // namespace
