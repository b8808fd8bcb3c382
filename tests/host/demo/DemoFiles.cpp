/*
 * Builds a wave file, a bitmap and a resource script as byte strings in memory and writes each to
 * the path the caller's pathOf gives for its host name. Sizes, names and texts come from the
 * constants in DemoFiles.h, so the commands that later name these files and their items agree with
 * what was written. Numbers in both binary formats go out low byte first through put16 and put32.
 * The output is the same on every run.
 */
#include "DemoFiles.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace demohost {

namespace {

void put16(std::string &out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void put32(std::string &out, uint32_t v)
{
    put16(out, uint16_t(v & 0xFFFF));
    put16(out, uint16_t(v >> 16));
}

std::string Chime()
{
    // One second at 22050 Hz is 22050 frames of two bytes, 44100 bytes of sound.
    const uint32_t frames = uint32_t(kDemoSoundRate) * kDemoSoundMs / 1000, bytes = frames * 2;
    std::string out = "RIFF";
    // The size after the first 8 bytes of the file: 36 header bytes and the sound, here 44136.
    put32(out, 36 + bytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kDemoSoundRate);
    put32(out, kDemoSoundRate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, bytes);
    // The peak of 12000 stays well inside the 16-bit range; the cast by way of int16_t keeps the
    // negative half in two's complement.
    for (uint32_t i = 0; i < frames; ++i)
        put16(out, uint16_t(int16_t(std::lround(12000 * std::sin(2 * M_PI * 440.0 * i / kDemoSoundRate)))));
    return out;
}

// Magenta, green, blue and yellow quarters; rows bottom up, each padded to four bytes.
std::string Picture()
{
    // Rounds a row up to a multiple of four: 48 pixels take 144 bytes, which already fits, while
    // 50 would take 150 and be padded to 152.
    constexpr int w = kDemoPictureWidth, h = kDemoPictureHeight, stride = (w * 3 + 3) & ~3;
    std::string out = "BM";
    // 54 is the file header of 14 bytes and the info header of 40; with 24 rows of 144 bytes the
    // file has 3510.
    put32(out, uint32_t(54 + stride * h));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, w);
    put32(out, h);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, uint32_t(stride * h));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int row = h - 1; row >= 0; --row) {
        std::string line;
        for (int x = 0; x < w; ++x) {
            // row counts from the top of the picture although the rows are written from the
            // bottom.
            const bool right = x >= w / 2, bottom = row >= h / 2;
            const uint8_t r = !bottom ? (right ? 0 : 255) : (right ? 250 : 0);
            const uint8_t g = !bottom ? (right ? 200 : 0) : (right ? 250 : 0);
            const uint8_t b = !bottom ? (right ? 0 : 255) : (right ? 0 : 200);
            line += {char(b), char(g), char(r)};
        }
        line.resize(stride, '\0');
        out += line;
    }
    return out;
}

std::string Script()
{
    return std::string(kDemoScriptForm) + " DIALOG 10, 10, 240, 120\r\n"
           "STYLE ds_modalframe | ws_popup\r\n"
           "CAPTION \"" + std::string(kDemoScriptCaption) + "\"\r\n"
           "BEGIN\r\n"
           "\tLTEXT \"Name:\", lblName, 8, 8, 60, 16\r\n"
           "\tCHECKBOX \"Express\" ,chkExpress, 8, 40, 100, 16,\"\"\r\n"
           "\tDEFPUSHBUTTON \"OK\" ," + std::string(kDemoScriptButton) + ", 170, 90, 50, 20,\"\", \"\"\r\n"
           "END\r\n";
}

bool Write(const std::filesystem::path &path, const std::string &bytes)
{
    // The error code only keeps create_directories from throwing; a folder that could not be made
    // shows when the file fails to open.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

} // namespace

bool WriteDemoFiles(const std::function<std::filesystem::path(const std::string &hostName)> &pathOf)
{
    // Stops at the first file that fails, so the later ones are then not written.
    return Write(pathOf(std::string(kDemoSoundFile)), Chime()) &&
           Write(pathOf(std::string(kDemoPictureFile)), Picture()) &&
           Write(pathOf(std::string(kDemoScriptFile)), Script());
}

} // namespace demohost
