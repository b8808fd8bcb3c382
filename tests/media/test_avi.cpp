// The MJPEG AVI writer against ffprobe: the frames it counts, the codec and the size; a name
// that exists or is a link is refused and left alone; an unfinished film leaves nothing.
#include "platform/paths.h"
#include "print/media/MjpegAviWriter.h"
#include "tests/common/testprocess.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

fs::path tempFile(const std::string &name) { return platform::paths::runtimeDir() / name; }

// A JPEG of the given colour from ImageMagick, the independent encoder.
std::vector<uint8_t> jpegFrame(const std::string &colour)
{
    // Every call writes the same file, so the bytes are read back before the next colour replaces
    // them.
    const fs::path file = tempFile("frame.jpg");
    orvextest::run("convert -size 64x48 xc:" + colour + " " + file.string());
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ffprobe decodes the film to count its frames instead of relying on the header. Its error output
// is merged in, so a complaint about the file also breaks the exact comparison.
std::string probe(const fs::path &film)
{
    return orvextest::run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=codec_name,width,height,nb_read_frames -of csv=p=0 " +
                          film.string() + " 2>&1");
}

TEST(MjpegAvi, FfprobeCountsTheFramesWritten)
{
    for (int frames : {1, 3, 7}) {
        const fs::path film = tempFile("film" + std::to_string(frames) + ".avi");
        media::MjpegAviWriter writer;
        ASSERT_TRUE(writer.Open(film, 64, 48, 10)) << writer.Error();
        // The colours alternate, navy first, so neighbouring frames differ. Close comes before the
        // probe because the film must be complete when ffprobe reads it.
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(writer.AddFrame(jpegFrame(i % 2 ? "red" : "navy"))) << writer.Error();
        ASSERT_TRUE(writer.Close()) << writer.Error();
        EXPECT_EQ(probe(film), "mjpeg,64,48," + std::to_string(frames) + "\n");
    }
}

TEST(MjpegAvi, ExistingNamesAndLinksAreRefused)
{
    const fs::path taken = tempFile("taken.avi");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // writer tries the name.
    std::ofstream(taken) << "the user's film";
    media::MjpegAviWriter writer;
    EXPECT_FALSE(writer.Open(taken, 64, 48, 10));
    EXPECT_NE(writer.Error().find("taken.avi"), std::string::npos);
    std::ifstream in(taken);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's film");

    const fs::path link = tempFile("link.avi"), pointed = tempFile("pointed.avi");
    // The target must be absent so that the link dangles: a writer that followed the link would
    // create the target, which the last check would notice.
    fs::remove(pointed);
    fs::create_symlink(pointed, link);
    EXPECT_FALSE(writer.Open(link, 64, 48, 10));
    EXPECT_FALSE(fs::exists(pointed));
}

TEST(MjpegAvi, AFilmNotClosedOrWithABadFrameLeavesNothing)
{
    const fs::path film = tempFile("unfinished.avi");
    {
        // The inner scope destroys the writer without a Close, and the destructor has to remove
        // the film begun with one good frame.
        media::MjpegAviWriter writer;
        ASSERT_TRUE(writer.Open(film, 64, 48, 10));
        ASSERT_TRUE(writer.AddFrame(jpegFrame("red")));
    }
    EXPECT_FALSE(fs::exists(film));
    media::MjpegAviWriter writer;
    // The same name can be opened again only because the first attempt left nothing behind; an
    // existing file would be refused.
    ASSERT_TRUE(writer.Open(film, 64, 48, 10));
    // A JPEG starts with the bytes FF D8, which these are not.
    const uint8_t notJpeg[] = {'B', 'M', 0, 0};
    EXPECT_FALSE(writer.AddFrame(notJpeg));
    // The film is gone as soon as the frame is refused, while the writer still exists.
    EXPECT_FALSE(fs::exists(film));
    // A width of zero is refused at opening.
    EXPECT_FALSE(writer.Open(film, 0, 48, 10));
}

} // namespace
