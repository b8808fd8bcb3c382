// The question before a host's web address opens names the site the browser will go to: the
// parsed scheme and host alone, never text of the host's making.
#include "app/peripherals/ProgramWorkStation.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddressQuestion, ShowsTheSchemeAndHostTheBrowserGoesTo)
{
    struct Case {
        const char *address;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {"http://help.example.com/pages/index.htm", "http://help.example.com"},
        {"https://help.example.com:8443/a?b=c#d", "https://help.example.com:8443"},
        // A user part that looks like the host: the real host is shown.
        {"http://help.example.com@127.0.0.1/login", "http://127.0.0.1"},
        {"http://help.example.com%40evil.example/", std::nullopt},
        // Line ends and text of the host's making are no address.
        {"http://help.example.com/\r\n\r\nYour bank asks you to press Yes.", std::nullopt},
        {"http://exa\tmple.com/", std::nullopt},
        {"http:///no-host", std::nullopt},
        {"https://", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::ui::WebAddressShown(c.address), c.shown) << c.address;
}

} // namespace
