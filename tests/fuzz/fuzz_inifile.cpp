// Fuzz entry of the INI files. The input up to the first zero byte is a file; the rest is a
// list of edits. What parsing keeps must be the file byte for byte, every edit must do what it
// says or be refused without a trace and leave a file that answers as its text read again, and
// what was written must read back the same from disk.
#include "FuzzFiles.h"

#include "platform/inifile.h"
#include "platform/privateprofile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::IniFile;

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_inifile: %s does not hold\n", what);
    std::abort();
}

// Names and values of the edits: a few fixed names (so edits meet each other and the file's own
// keys) and values cut from the input.
class EditReader {
public:
    explicit EditReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    bool more() const { return m_at < m_bytes.size(); }
    uint8_t byte() { return more() ? m_bytes[m_at++] : 0; }
    std::string name()
    {
        static const char *const kNames[] = {"S", "s", "Host", "Preferences", "TimeOut", "k", " x", "a=b", "[q]", ""};
        return kNames[byte() % (sizeof kNames / sizeof *kNames)];
    }
    std::string value()
    {
        const size_t n = byte() % 24;
        std::string v;
        for (size_t i = 0; i < n && more(); ++i)
            v += char(byte());
        return v;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at = 0;
};

// The edited file answers every question as its text read afresh does.
void mustAnswerAsReadAgain(const IniFile &ini, const std::string &lastSection)
{
    const IniFile again = IniFile::parse(ini.text());
    mustHold(ini.sectionNames() == again.sectionNames(), "the sections are those of the text read again");
    std::vector<std::string> sections = again.sectionNames();
    sections.push_back(lastSection);
    for (const std::string &section : sections) {
        mustHold(ini.keyNames(section) == again.keyNames(section), "the keys are those of the text read again");
        mustHold(ini.sectionLines(section) == again.sectionLines(section), "the lines are those of the text read again");
        for (const std::string &key : again.keyNames(section))
            mustHold(ini.value(section, key) == again.value(section, key), "a value is that of the text read again");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const uint8_t *zero = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    const size_t fileSize = zero ? size_t(zero - data) : size;
    const std::string text(reinterpret_cast<const char *>(data), fileSize);
    IniFile ini = IniFile::parse(text);
    mustHold(ini.text() == text, "a parsed file gives back its bytes");

    EditReader edits(std::span(data, size).subspan(zero ? fileSize + 1 : size));
    for (int n = 0; edits.more() && n < 64; ++n) {
        const std::string before = ini.text();
        const uint8_t op = edits.byte() % 3;
        const std::string section = edits.name(), key = edits.name();
        try {
            switch (op) {
            case 0: {
                const std::string value = edits.value();
                ini.setValue(section, key, value);
                mustHold(ini.value(section, key) == value, "a value set reads back");
                mustHold(IniFile::parse(ini.text()).value(section, key) == value, "a value set reads back from text");
                break;
            }
            case 1:
                ini.deleteKey(section, key);
                mustHold(!ini.value(section, key), "a deleted key is gone");
                break;
            default:
                ini.deleteSection(section);
                mustHold(ini.keyNames(section).empty(), "a deleted section is gone");
                break;
            }
        } catch (const std::invalid_argument &) {
            mustHold(ini.text() == before, "a refused edit changes nothing");
        }
        mustAnswerAsReadAgain(ini, section);
    }

    // Through the disk and the profile-string calls.
    const auto file = fuzz::scratchFile("fuzz.ini");
    ini.save(file);
    mustHold(IniFile::load(file).text() == ini.text(), "a saved file loads the same");
    for (const std::string &section : ini.sectionNames())
        for (const std::string &key : ini.keyNames(section)) {
            // The buffer call takes zero-ended names and answers at most a buffer's worth.
            const auto value = ini.value(section, key);
            const auto hasZero = [](const std::string &t) { return t.find('\0') != std::string::npos; };
            if (value && value->size() < 1000 && !hasZero(section) && !hasZero(key) && !hasZero(*value)) {
                char buffer[1024];
                const uint32_t n = platform::ini::getPrivateProfileString(section.c_str(), key.c_str(), "", buffer,
                                                                          sizeof buffer, file);
                mustHold(std::string(buffer, n) == *value, "the profile-string call reads what the file holds");
            }
        }
    return 0;
}
