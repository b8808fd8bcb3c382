// Times our file-to-file conversions of a 4000 x 3000 picture against libjpeg-turbo's own
// programs on the same files in the same run: Bmp2Jpg against cjpeg, Jpg2Bmp against djpeg.
// The programs are timed as whole processes, file reading and writing included, as ours are.
// Prints each figure as the ratio ours / theirs and fails when ours is slower than 1.1 times.
#include "picvert/picvert.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;
constexpr int kQuality = 75; // cjpeg's default
constexpr int kRounds = 7;
constexpr double kAllowedRatio = 1.1;

fs::path findTool(const std::string &name)
{
    std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (size_t start = 0, end; start <= dirs.size(); start = end + 1) {
        end = std::min(dirs.find(':', start), dirs.size());
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    std::fprintf(stderr, "bench_picvert: %s is not in PATH; scripts/install-deps installs it\n",
                 name.c_str());
    std::exit(1);
}

bool run(const fs::path &tool, std::vector<std::string> args)
{
    args.insert(args.begin(), tool.string());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A photograph-like picture: smooth gradients with fine noise, so the coder has real work.
std::vector<uint8_t> makeBmp()
{
    uint32_t stride = (kWidth * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bmp(54 + size_t(stride) * kHeight, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = uint8_t(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    le32(2, uint32_t(bmp.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, kWidth);
    le32(22, kHeight);
    bmp[26] = 1;
    bmp[28] = 24;
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < kHeight; ++y) {
        uint8_t *row = &bmp[54 + size_t(y) * stride];
        for (uint32_t x = 0; x < kWidth; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            int n = int(noise & 15) - 8;
            row[x * 3 + 0] = uint8_t(std::clamp(int(x * 255 / kWidth) + n, 0, 255));
            row[x * 3 + 1] = uint8_t(std::clamp(int(y * 255 / kHeight) + n, 0, 255));
            row[x * 3 + 2] = uint8_t(std::clamp(int((x + y) % 512 / 2) + n, 0, 255));
        }
    }
    return bmp;
}

double medianMs(const std::function<bool()> &job)
{
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (!job()) {
            std::fprintf(stderr, "bench_picvert: a conversion failed: %s\n", PicvertLastError());
            std::exit(1);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                               start)
                         .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main()
{
    fs::path cjpeg = findTool("cjpeg");
    fs::path djpeg = findTool("djpeg");
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "bench_picvert-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("bench_picvert: mkdtemp");
        return 1;
    }
    fs::path dir = pattern;
    std::string bmp = (dir / "in.bmp").string(), jpeg = (dir / "in.jpg").string();
    std::string ourJpeg = (dir / "ours.jpg").string(), theirJpeg = (dir / "theirs.jpg").string();
    std::string ourBmp = (dir / "ours.bmp").string(), theirBmp = (dir / "theirs.bmp").string();
    {
        std::vector<uint8_t> picture = makeBmp();
        std::ofstream(bmp, std::ios::binary)
            .write(reinterpret_cast<const char *>(picture.data()), std::streamsize(picture.size()));
    }
    std::string quality = std::to_string(kQuality);
    if (!run(cjpeg, {"-quality", quality, "-outfile", jpeg, bmp})) {
        std::fprintf(stderr, "bench_picvert: cjpeg could not make the test JPEG\n");
        return 1;
    }

    int32_t size = 0;
    double ourEncode = medianMs([&] {
        return Bmp2Jpg(bmp.c_str(), nullptr, 0, kQuality, ourJpeg.c_str(), nullptr, 0, &size) == 0;
    });
    double theirEncode =
        medianMs([&] { return run(cjpeg, {"-quality", quality, "-outfile", theirJpeg, bmp}); });
    double ourDecode = medianMs([&] {
        return Jpg2Bmp(jpeg.c_str(), nullptr, 24, 0, ourBmp.c_str(), nullptr, 0, &size) == 0;
    });
    double theirDecode =
        medianMs([&] { return run(djpeg, {"-bmp", "-outfile", theirBmp, jpeg}); });
    fs::remove_all(dir);

    double encodeRatio = ourEncode / theirEncode;
    double decodeRatio = ourDecode / theirDecode;
    std::printf("picvert BMP->JPEG %ux%u q%d: Bmp2Jpg %.1f ms, cjpeg %.1f ms, ratio %.2f\n",
                kWidth, kHeight, kQuality, ourEncode, theirEncode, encodeRatio);
    std::printf("picvert JPEG->BMP %ux%u 24-bit: Jpg2Bmp %.1f ms, djpeg %.1f ms, ratio %.2f\n",
                kWidth, kHeight, ourDecode, theirDecode, decodeRatio);
    bool ok = encodeRatio <= kAllowedRatio && decodeRatio <= kAllowedRatio;
    if (!ok)
        std::printf("picvert: slower than %.1f times libjpeg-turbo's programs\n", kAllowedRatio);
    return ok ? 0 : 1;
}
