// Fuzz entry of the web update's list: the products it offers each application it names, their
// values, the additional list's address and the local file a download gets. Whatever the list
// holds, a value stays within the profile functions' buffer, a product is offered once, the
// additional list is https only, and a download's file stays in the private temporary folder.
#include "support/CProduct.h"
#include "support/CWork4WTS.h"
#include "support/UpdateList.h"

#include "platform/inifile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>

namespace {

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_updatelist: %s does not hold\n", what);
    std::abort();
}

bool endsWith(const std::string &text, const char *tail)
{
    const size_t n = std::char_traits<char>::length(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

void checkProduct(const support::web::UpdateList &list, const std::string &app, const std::string &name)
{
    for (const char *key : {"version", "date", "size", "sha256", "download", "platform", "US_description"})
        mustHold(list.Text(name, key).size() < 260, "a value fits the profile buffer");
    list.Number(name, "version", 0);
    list.Number(name, "size", 0);
    CProduct product(app);
    product.m_name = name;
    if (!product.SetupLocalName(list.Text(name, "download")))
        return;
    std::string folder;
    CWork4WTS::GetTempPathA(4096, folder);
    const std::string &local = product.m_localFile;
    mustHold(local.compare(0, folder.size(), folder) == 0 && local.find('/', folder.size()) == std::string::npos,
             "a download's file stays in the temporary folder");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const support::web::UpdateList list(text);
    const std::string extra = list.AdditionalListUrl();
    mustHold(extra.empty() || strncasecmp(extra.c_str(), "https://", 8) == 0, "the additional list is https");
    for (const std::string &section : platform::IniFile::parse(text).sectionNames()) {
        if (!endsWith(section, "_ZAV") && !endsWith(section, "_QSC"))
            continue;
        const std::string app = section.substr(0, section.size() - 4);
        const std::vector<std::string> names = list.ProductNames(app);
        for (size_t i = 0; i < names.size(); ++i) {
            mustHold(!names[i].empty(), "a product has a name");
            for (size_t j = 0; j < i; ++j)
                mustHold(strcasecmp(names[i].c_str(), names[j].c_str()) != 0, "a product is offered once");
            checkProduct(list, app, names[i]);
        }
    }
    return 0;
}
