// Gives the test executable the QApplication that the windows and the message queue run on.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QtWidgetsApp : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "test_app";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] ::testing::Environment *const qtApp = ::testing::AddGlobalTestEnvironment(new QtWidgetsApp);

} // namespace
