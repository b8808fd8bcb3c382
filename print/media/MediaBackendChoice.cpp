// The media backend choice; see MediaBackendChoice.h.
#include "print/media/MediaBackendChoice.h"

#include <QLibraryInfo>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace media {

namespace {

// What Qt's GStreamer player and its video and audio outputs are made of (GStreamer's base
// plugins); the core elements come with GStreamer itself.
constexpr std::array<const char *, 7> kPlayerElements = {"uridecodebin", "decodebin",     "videoconvert", "videoscale",
                                                         "audioconvert", "audioresample", "volume"};

// The order matters: ChooseMediaBackend takes the first one that can play.
constexpr std::array<std::string_view, 2> kPreferred = {"ffmpeg", "gstreamer"};

// Runs in the child: writes the missing elements' names, one a line, or "!" when GStreamer
// itself cannot start.
void writeMissingElements(int out)
{
    auto put = [out](std::string_view text) { return ::write(out, text.data(), text.size()) == ssize_t(text.size()); };
    // GStreamer is loaded by name at run time, so the program itself starts without it. A missing
    // library or function is reported like a failed start.
    void *gst = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
    using InitCheck = int (*)(int *, char ***, void **);
    using FindFactory = void *(*)(const char *);
    auto init = gst ? reinterpret_cast<InitCheck>(::dlsym(gst, "gst_init_check")) : nullptr;
    auto find = gst ? reinterpret_cast<FindFactory>(::dlsym(gst, "gst_element_factory_find")) : nullptr;
    if (!init || !find || !init(nullptr, nullptr, nullptr)) {
        put("!\n");
        return;
    }
    // A failed write ends the list, since nothing more can reach the parent.
    for (const char *element : kPlayerElements)
        if (!find(element) && !(put(element) && put("\n")))
            return;
}

std::string joined(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Why the backend cannot play here; empty when it can.
std::string whyNotUsable(std::string_view backend, const std::filesystem::path &pluginDir,
                         const std::function<std::optional<std::vector<std::string>>()> &missingElements)
{
    // With an error code, exists() reports a directory it cannot look into as a missing plugin
    // instead of throwing.
    std::error_code ec;
    const std::string plugin = "lib" + std::string(backend) + "mediaplugin.so";
    if (!std::filesystem::exists(pluginDir / plugin, ec))
        return "Qt's plugin " + plugin + " is not installed";
    if (backend != "gstreamer")
        return {};
    // Asked only once the plugin is known to be there, because the real check starts a child
    // process.
    const std::optional<std::vector<std::string>> missing = missingElements();
    if (!missing)
        return "GStreamer does not start";
    if (!missing->empty())
        return "GStreamer lacks the elements " + joined(*missing) + " (its base plugins)";
    return {};
}

} // namespace

// The child writes names into a pipe and the parent turns them into a list. An empty list means
// that nothing is lacking, while none means that the question could not be answered.
std::optional<std::vector<std::string>> MissingGStreamerElements()
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // GStreamer is loaded and started only in the child, so a crash there ends the child and
        // shows up in its exit status.
        writeMissingElements(pipe[1]);
        ::_exit(0); // nothing of the program's own runs down here
    }
    ::close(pipe[1]);
    std::string text;
    char buffer[256];
    // Reading goes on until the pipe ends, which needs the parent's own write end closed first. It
    // comes before waitpid so that the child cannot block on a full pipe while the parent waits
    // for it. After a failed fork nothing is read.
    for (ssize_t n; child > 0 && (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(pipe[0]);
    int status = 0;
    // A child killed by a signal, a nonzero exit and the "!" line all count as GStreamer not
    // starting. waitpid also clears away the finished child.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        text.starts_with("!"))
        return std::nullopt;
    std::vector<std::string> missing;
    // Only names closed by a newline are taken, so a name cut off in the middle is dropped.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        missing.push_back(text.substr(at, end - at));
    return missing;
}

MediaBackendChoice ChooseMediaBackend(std::string_view requested, const std::filesystem::path &pluginDir,
                                      const std::function<std::optional<std::vector<std::string>>()> &missingElements)
{
    // Stays empty when nothing was requested, so falling back from ffmpeg to GStreamer is then
    // silent. It is filled only when a named backend is turned down.
    std::string refusal;
    if (!requested.empty()) {
        const std::string why = whyNotUsable(requested, pluginDir, missingElements);
        if (why.empty())
            return {std::string(requested), {}};
        refusal = "the media backend \"" + std::string(requested) + "\" cannot be used: " + why;
    }
    for (const std::string_view backend : kPreferred) {
        // The requested backend has already failed above; skipping it saves a second child process
        // for GStreamer.
        if (backend == requested || !whyNotUsable(backend, pluginDir, missingElements).empty())
            continue;
        // If "gstreamer" was asked for and ffmpeg can play, the text gives the reason and ends
        // with "ffmpeg" plays sound and films instead.
        if (!refusal.empty())
            refusal += "; \"" + std::string(backend) + "\" plays sound and films instead";
        return {std::string(backend), refusal};
    }
    // Here a text is given even when nothing was requested, because there will be no sound at all.
    return {"none", (refusal.empty() ? std::string("no media backend can be used") : refusal) +
                        "; sound and films do not play"};
}

MediaBackendChoice UseWorkingMediaBackend()
{
    const char *requested = std::getenv("QT_MEDIA_BACKEND");
    const std::filesystem::path plugins =
        QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/multimedia";
    // An unset variable becomes an empty text, as a string_view cannot be made from null. The
    // choice holds its own copy of the name, so setting the variable below does not disturb it.
    MediaBackendChoice choice = ChooseMediaBackend(requested ? requested : "", plugins, MissingGStreamerElements);
    ::setenv("QT_MEDIA_BACKEND", choice.backend.c_str(), 1);
    if (!choice.refusal.empty())
        std::fprintf(stderr, "orvexws: %s\n", choice.refusal.c_str());
    return choice;
}

} // namespace media
