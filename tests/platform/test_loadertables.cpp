#include "platform/loadertables.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// The test runs with LD_BIND_NOW: no lazy binding looks a symbol up (and maps table pages
// again) between the release and the count of what is still mapped.
namespace {

struct Section {
    std::uintptr_t at = 0;
    std::size_t size = 0;
};

// The sections of libplatform as its file on disk places them, read apart from the loader.
std::map<std::string, Section> sectionsOfPlatform()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void *>(&platform::releaseLoaderTables), &info))
        return {};
    std::ifstream file(info.dli_fname, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    Elf64_Ehdr eh;
    std::memcpy(&eh, bytes.data(), sizeof eh);
    std::vector<Elf64_Shdr> sh(eh.e_shnum);
    std::memcpy(sh.data(), bytes.data() + eh.e_shoff, sh.size() * sizeof(Elf64_Shdr));
    const char *names = bytes.data() + sh[eh.e_shstrndx].sh_offset;
    std::map<std::string, Section> out;
    for (const Elf64_Shdr &s : sh)
        if (s.sh_addr)
            out[names + s.sh_name] = {reinterpret_cast<std::uintptr_t>(info.dli_fbase) + s.sh_addr, s.sh_size};
    return out;
}

// Pages wholly inside the section that are mapped in this process (/proc/self/pagemap).
int mappedPages(const Section &s)
{
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const int fd = ::open("/proc/self/pagemap", O_RDONLY);
    int mapped = 0;
    for (std::uintptr_t p = (s.at + page - 1) & ~(page - 1); p + page <= s.at + s.size; p += page) {
        std::uint64_t entry = 0;
        if (::pread(fd, &entry, sizeof entry, off_t(p / page * sizeof entry)) == sizeof entry && (entry >> 63))
            ++mapped;
    }
    ::close(fd);
    return mapped;
}

// The bytes of a section, read through /proc/self/mem: past the sanitizer, which guards the
// space between the globals it holds.
std::string bytesOf(const Section &s)
{
    std::string out(s.size, '\0');
    const int fd = ::open("/proc/self/mem", O_RDONLY);
    const bool read = ::pread(fd, out.data(), out.size(), off_t(s.at)) == ssize_t(out.size());
    ::close(fd);
    return read ? out : std::string();
}

void touch(const Section &s)
{
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    for (std::uintptr_t p = s.at; p < s.at + s.size; p += page)
        (void)*reinterpret_cast<const volatile char *>(p);
}

} // namespace

TEST(LoaderTables, DropsTheTablesKeepsTheRelocatedDataAndLooksUpAgain)
{
    auto sections = sectionsOfPlatform();
    // Where each table starts and ends follows the build's flags: a small one may lie across
    // two pages and hold none whole, the symbol tables together always do.
    const std::vector<std::string> tables = {".dynsym", ".dynstr", ".rela.dyn"};
    int mapped = 0;
    for (const std::string &name : tables) {
        ASSERT_TRUE(sections.count(name)) << name;
        touch(sections[name]);
        mapped += mappedPages(sections[name]);
    }
    ASSERT_GT(mapped, 0) << "the tables have whole pages";
    // The relocated data keeps the loader's work: dropped, it would read as the file's bytes.
    ASSERT_TRUE(sections.count(".data.rel.ro"));
    const Section relocated = sections[".data.rel.ro"];
    const std::string before = bytesOf(relocated);
    ASSERT_FALSE(before.empty());

    const std::size_t released = platform::releaseLoaderTables();
    std::map<std::string, int> left;
    for (const std::string &name : tables)
        left[name] = mappedPages(sections[name]);

    EXPECT_GT(released, 0u);
    for (const std::string &name : tables)
        EXPECT_EQ(left[name], 0) << name;
    EXPECT_EQ(bytesOf(relocated), before);
    // A look-up reads the symbol tables again from the file.
    void *self = ::dlopen(nullptr, RTLD_NOW);
    EXPECT_EQ(::dlsym(self, "_ZN8platform19releaseLoaderTablesEv"), reinterpret_cast<void *>(&platform::releaseLoaderTables));
    ::dlclose(self);
}
