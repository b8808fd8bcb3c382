// The choice of the media backend from what is installed: a backend is taken only when its
// plugin is there and, for GStreamer, GStreamer has the elements a player is made of.
#include "MediaPeers.h"

#include "print/media/MediaBackendChoice.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace media;

// Runs ChooseMediaBackend on made-up plugin directories and compares the backend taken and the
// reason given for a refusal. Each row says what was asked for and what is installed; the callback
// plays the part of GStreamer reporting its missing elements and counts how often it is consulted.
// ffmpeg is preferred unless an installed and complete gstreamer was asked for.
TEST(MediaBackendChoice, ABackendThatCannotPlayIsRefusedForOneThatCan)
{
    using Elements = std::optional<std::vector<std::string>>;
    // An empty list means that nothing is missing, while no list at all means that GStreamer did
    // not start. Both refuse or accept the backend differently, so they must not be confused.
    const Elements all = std::vector<std::string>{}, none = std::nullopt,
                   lacking = std::vector<std::string>{"decodebin", "videoconvert"};
    struct Case {
        const char *asked;
        bool ffmpeg, gstreamer; // their plugins are installed
        Elements missing;
        const char *taken, *refusal; // refusal: a part of it, "" for none
    } cases[] = {
        {"", true, true, all, "ffmpeg", ""},
        {"ffmpeg", true, true, lacking, "ffmpeg", ""},
        {"gstreamer", true, true, all, "gstreamer", ""},
        {"gstreamer", true, true, lacking,  "ffmpeg",
         "the media backend \"gstreamer\" cannot be used: GStreamer lacks the elements decodebin, videoconvert (its "
         "base plugins); \"ffmpeg\" plays sound and films instead"},
        {"gstreamer", true, true, none, "ffmpeg", "GStreamer does not start"},
        {"gstreamer", true, false, all, "ffmpeg", "libgstreamermediaplugin.so is not installed"},
        {"darwin", true, true, all, "ffmpeg", "\"darwin\" cannot be used"},
        {"", false, true, all, "gstreamer", ""},
        {"ffmpeg", false, true, all, "gstreamer", "libffmpegmediaplugin.so is not installed"},
        {"", false, true, lacking, "none", "no media backend can be used; sound and films do not play"},
        {"ffmpeg", false, false, all, "none", "; sound and films do not play"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A directory per case, so that a plugin made for one row is not found by the next. Empty
        // files will do, as only their presence is looked at.
        const std::filesystem::path plugins = mediatest::tempPath("plugins" + std::to_string(++n));
        std::filesystem::create_directories(plugins);
        if (c.ffmpeg)
            std::ofstream(plugins / "libffmpegmediaplugin.so").close();
        if (c.gstreamer)
            std::ofstream(plugins / "libgstreamermediaplugin.so").close();
        int asked = 0;
        const MediaBackendChoice choice = ChooseMediaBackend(c.asked, plugins, [&] {
            ++asked;
            return c.missing;
        });
        SCOPED_TRACE(std::string("asked for \"") + c.asked + "\", case " + std::to_string(n));
        EXPECT_EQ(choice.backend, c.taken);
        if (*c.refusal)
            EXPECT_NE(choice.refusal.find(c.refusal), std::string::npos) << choice.refusal;
        else
            EXPECT_EQ(choice.refusal, "");
        EXPECT_LE(asked, 1) << "GStreamer is asked once at most";
        // GStreamer matters only if its plugin is there and it was asked for or ffmpeg is absent.
        // For "darwin" with both installed, ffmpeg is taken without asking.
        if (!c.gstreamer || (c.ffmpeg && std::string_view(c.asked) != "gstreamer")) {
            EXPECT_EQ(asked, 0) << "GStreamer is not started where it is not considered";
        }
    }
}
