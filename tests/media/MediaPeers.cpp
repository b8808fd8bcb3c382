/*
 * Outside programs do the work here, started through shell commands, so the tests compare the
 * media code with independent tools. The sound server must be constructed before the code under
 * test connects, since its constructor points PULSE_SERVER of the whole process at the private
 * socket. Paths are pasted into quoted shell and Python text, so they must hold no quotes.
 */
#include "MediaPeers.h"

#include "platform/messagepump.h"

#include <QStandardPaths>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace mediatest {

using namespace std::chrono_literals;

namespace {

// An empty variable counts as unset; both fall back to /tmp.
std::string runtimeDir()
{
    const char *dir = std::getenv("XDG_RUNTIME_DIR");
    return dir && *dir ? dir : "/tmp";
}

} // namespace

std::string tempPath(const std::string &name) { return runtimeDir() + "/" + name; }

PulseServer::PulseServer()
{
    const std::string socket = runtimeDir() + "/pulse-native";
    m_server = "unix:" + socket;
    const std::string protocol = "module-native-protocol-unix socket=" + socket + " auth-anonymous=1";
    const std::string sink = "module-null-sink sink_name=orvex_null";
    // Qt lists no monitor among its inputs: the monitor is recorded through a plain source.
    const std::string input = "module-remap-source source_name=orvex_in master=orvex_null.monitor";
    // The server goes with the test, however the test ends.
    m_process = std::make_unique<orvextest::TestProcess>(
        std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                                 "--use-pid-file=no", "-L", protocol, "-L", sink, "-L", input},
        orvextest::TestProcess::Output::Discarded, SIGTERM);
    ::setenv("PULSE_SERVER", m_server.c_str(), 1);
    // The socket appears some time after the process starts, so this asks up to 100 times with 50
    // ms between tries, about five seconds plus the time pactl takes. If no try succeeds,
    // running() stays false.
    for (int i = 0; i < 100 && !m_ready; ++i) {
        int status = -1;
        run("pactl --server=" + m_server + " info >/dev/null 2>&1", &status);
        // The server may answer before orvex_in is loaded. Setting the default source prints
        // nothing on success, so any output means another try.
        m_ready = status == 0 && run("pactl --server=" + m_server + " set-default-source orvex_in 2>&1").empty();
        if (!m_ready)
            std::this_thread::sleep_for(50ms);
    }
}

std::string PulseServer::pactl(const std::string &arguments) const
{
    return run("pactl --server=" + m_server + " " + arguments + " 2>&1");
}

// The frame count is rounded down: 250 ms at 8000 Hz gives 2000 samples. The values wrap at 30000
// to stay within a signed 16-bit sample.
void makeWave(const std::string &path, int ms, int rate, int first)
{
    const std::string script =
        "import wave,struct\n"
        "w=wave.open('" + path + "','wb')\n"
        "w.setnchannels(1);w.setsampwidth(2);w.setframerate(" + std::to_string(rate) + ")\n"
        "n=" + std::to_string(rate) + "*" + std::to_string(ms) + "//1000\n"
        "w.writeframes(b''.join(struct.pack('<h',(" + std::to_string(first) + "+i)%30000) for i in range(n)))\n"
        "w.close()\n";
    run("python3 -c \"" + script + "\"");
}

bool makeVideo(const std::string &path)
{
    int status = -1;
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=40 -frames:v 20 -c:v mjpeg '" + path +
            "' 2>&1",
        &status);
    return status == 0;
}

// The width is in bytes, so a 250 ms wave from makeWave with its defaults reads "1 2 8000 2000".
std::string waveInfo(const std::string &path)
{
    return run("python3 -c \"import wave;w=wave.open('" + path +
               "');print(w.getnchannels(),w.getsampwidth(),w.getframerate(),w.getnframes())\"");
}

// One frame is unpacked as a single 16-bit value, so the file must be mono. If Python fails and
// prints no number the result is 0, the same as a silent sample.
int waveSample(const std::string &path, int frame)
{
    return std::atoi(run("python3 -c \"import wave,struct;w=wave.open('" + path + "');w.setpos(" +
                         std::to_string(frame) + ");print(struct.unpack('<h',w.readframes(1))[0])\"")
                         .c_str());
}

bool PumpingShell::waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    return platform::pumpUntil(done, timeout) == platform::WaitResult::Done;
}

} // namespace mediatest
