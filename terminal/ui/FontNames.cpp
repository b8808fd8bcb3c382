// The one table of face names.
#include "terminal/ui/FontNames.h"

#include <QFontMetricsF>
#include <array>
#include <cmath>
#include <string_view>

namespace terminal::ui {

namespace {
struct FaceMapping {
    std::string_view windowsFace;
    const char *family;
};
// Faces whose glyphs the host's screens expect; case does not matter.
constexpr std::array<FaceMapping, 11> kFaces{{
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Terminal", "DejaVu Sans Mono"},
    {"Lucida Console", "DejaVu Sans Mono"},
    {"Fixedsys", "DejaVu Sans Mono"},
    {"Consolas", "DejaVu Sans Mono"},
    {"Symbol", "DejaVu Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"System", "DejaVu Sans"},
}};

bool sameFace(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i])))
            return false;
    return true;
}
} // namespace

QString installedFamily(std::string_view face)
{
    for (const FaceMapping &m : kFaces)
        if (sameFace(m.windowsFace, face))
            return QString::fromLatin1(m.family);
    return face.empty() ? QStringLiteral("DejaVu Sans Mono")
                        : QString::fromLatin1(face.data(), qsizetype(face.size()));
}

QFont qtFont(const LogFont &lf)
{
    QFont font(installedFamily(lf.face));
    font.setStyleHint(QFont::TypeWriter);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    int pixels = lf.height < 0 ? -lf.height : lf.height;
    if (lf.height > 0) {
        // A cell height: the character height that makes ascent plus descent that tall.
        QFont probe = font;
        probe.setPixelSize(100);
        const double cell = QFontMetricsF(probe).height();
        pixels = int(std::lround(lf.height * 100.0 / cell));
    }
    font.setPixelSize(pixels > 0 ? pixels : 16);
    font.setWeight(QFont::Weight(std::clamp(int(lf.weight ? lf.weight : 400), 1, 1000)));
    font.setItalic(lf.italic);
    font.setUnderline(lf.underline);
    font.setStrikeOut(lf.strikeOut);
    return font;
}

} // namespace terminal::ui
