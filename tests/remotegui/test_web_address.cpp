// The question before a host's web address opens names the site the browser will go to: the
// parsed scheme and host alone, never text of the host's making, and a host of look-alike
// letters in the ASCII form that tells it from the site it imitates.
#include "shell/ui/WebAddressQuestion.h"

#include <gtest/gtest.h>

namespace {

// The decoded form of xn--pple-43d.com begins with CYRILLIC SMALL LETTER A (U+0430).
const std::string kLookAlike = "\xD0\xB0pple.com";
const std::string kLookAlikeShown =
    "https://xn--pple-43d.com\n(not plain ASCII: a browser may show it as https://" + kLookAlike + ")";

TEST(WebAddressQuestion, ShowsTheSchemeAndHostTheBrowserGoesTo)
{
    struct Case {
        std::string address;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {"http://help.example.com/pages/index.htm", "http://help.example.com"},
        {"https://help.example.com:8443/a?b=c#d", "https://help.example.com:8443"},
        // A user part that looks like the host: the real host is shown.
        {"http://help.example.com@127.0.0.1/login", "http://127.0.0.1"},
        {"http://help.example.com%40evil.example/", std::nullopt},
        // Look-alike letters, written in punycode or as they are: the ASCII form first.
        {"https://xn--pple-43d.com/login", kLookAlikeShown},
        {"https://" + kLookAlike + "/login", kLookAlikeShown},
        {"https://apple.com@xn--pple-43d.com/login", kLookAlikeShown},
        {"https://XN--PPLE-43D.COM/", kLookAlikeShown},
        {"https://apple.com/login", "https://apple.com"},
        // Full-width letters are the plain host the browser goes to.
        {"https://\xEF\xBD\x85xample.com/", "https://example.com"},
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
