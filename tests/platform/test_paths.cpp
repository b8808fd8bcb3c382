#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace platform::paths;

TEST(Paths, RuntimeFolderIsPrivateAndUnderTheSessionFolder)
{
    fs::path dir = runtimeDir();
    EXPECT_EQ(dir.parent_path(), fs::path(std::getenv("XDG_RUNTIME_DIR")));
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Paths, TempFilesAreFreshAndOwnerOnly)
{
    fs::path a = makePrivateTempFile("job", ".jpg");
    fs::path b = makePrivateTempFile("job", ".jpg");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.extension(), ".jpg");
    EXPECT_EQ(a.parent_path(), runtimeDir());
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove(a);
    fs::remove(b);
}

TEST(Paths, RefusesAFolderOthersMayWrite)
{
    fs::path dir = runtimeDir() / "shared";
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms::all);
    EXPECT_THROW(ensurePrivateDir(dir), std::runtime_error);
    fs::remove(dir);
}

TEST(Paths, DataFolderIsBesideTheProgram)
{
    unsetenv("ORVEXWS_DATA_DIR");
    EXPECT_EQ(dataDir(), (programDir() / "../share/orvexws").lexically_normal());
}
