// The printers of CUPS through Qt PrintSupport; see QtPrinterList.h.
#include "app/printing/QtPrinterList.h"

#include "shell/QWSMessageBox.h"
#include "app/printing/PrintSetupDialog.h"
#include "app/printing/PrinterSelection.h"

#include "platform/resources.h"
#include "print/spool/CupsPrinters.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace app::ui {

namespace {

// The DEVMODE values of the Windows constants DMORIENT_*, DMDUP_*, DMCOLOR_*, DMCOLLATE_TRUE.
constexpr int16_t kPortrait = 1, kLandscape = 2;
constexpr int16_t kSimplex = 1, kDuplexLong = 2, kDuplexShort = 3;
constexpr int16_t kMonochrome = 1, kColour = 2;
constexpr int16_t kCollate = 1;
// CUPS is every printer's driver.
constexpr std::string_view kDriver = "CUPS";
// Used when a queue lists no resolutions.
constexpr int kDefaultDpi = 300;

// An unknown name gives a null info, which callers test with isNull().
QPrinterInfo find(std::string_view device)
{
    return QPrinterInfo::printerInfo(QString::fromUtf8(device.data(), qsizetype(device.size())));
}

// The port is where the queue sends its jobs: many queues have no location, which is a note.
DevNames namesOf(const QPrinterInfo &info)
{
    const std::string name = info.printerName().toStdString();
    // Bit 0 of the flags marks the default printer, the same bit the selection stores as
    // "wDefault".
    return DevNames{std::string(kDriver), name, print::CupsQueuePort(name), uint16_t(info.isDefault() ? 1 : 0)};
}

int16_t duplexOf(QPrinter::DuplexMode mode)
{
    // Automatic duplex has no value of its own here and counts as simplex.
    switch (mode) {
    case QPrinter::DuplexLongSide: return kDuplexLong;
    case QPrinter::DuplexShortSide: return kDuplexShort;
    default: return kSimplex;
    }
}

// The reverse of duplexOf; a value other than the two duplex ones becomes DuplexNone.
QPrinter::DuplexMode qtDuplex(int16_t duplex)
{
    return duplex == kDuplexLong ? QPrinter::DuplexLongSide
                                 : duplex == kDuplexShort ? QPrinter::DuplexShortSide : QPrinter::DuplexNone;
}

// The paper sizes of the queue. A raw queue has no description to list them, and takes any:
// it offers the common sizes, the first one its default.
QList<QPageSize> papersOf(const QPrinterInfo &info)
{
    QList<QPageSize> sizes = info.supportedPageSizes();
    if (sizes.isEmpty())
        for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter, QPageSize::Legal, QPageSize::A3,
                                               QPageSize::A5, QPageSize::Executive})
            sizes.push_back(QPageSize(id));
    return sizes;
}

QPageSize defaultPaperOf(const QPrinterInfo &info)
{
    const QPageSize paper = info.defaultPageSize();
    const QList<QPageSize> sizes = papersOf(info);
    // front() needs a list with at least one entry, which papersOf ensures. A queue with no sizes
    // and no valid default therefore gets A4.
    return paper.isValid() && sizes.contains(paper) ? paper : sizes.front();
}

std::string deviceName(const QPrinterInfo &info)
{
    std::string name = info.printerName().toStdString();
    // Only the copy in the settings is shortened; DevNames keeps the full name, which is the one
    // used to find the queue.
    if (name.size() >= DevMode::kNameSize)
        name.resize(DevMode::kNameSize - 1);
    return name;
}

} // namespace

std::optional<DevNames> QtPrinterList::defaultPrinter() const
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return std::nullopt;
    return namesOf(info);
}

std::optional<DevNames> QtPrinterList::names(std::string_view device) const
{
    const QPrinterInfo info = find(device);
    if (info.isNull())
        return std::nullopt;
    return namesOf(info);
}

std::optional<DevMode> QtPrinterList::defaults(std::string_view device) const
{
    const QPrinterInfo info = find(device);
    if (info.isNull())
        return std::nullopt;
    DevMode mode;
    mode.dmDeviceName = deviceName(info);
    mode.dmOrientation = kPortrait;
    // Stored as the Windows paper number, for example 9 for A4 and 1 for Letter.
    mode.dmPaperSize = int16_t(defaultPaperOf(info).windowsId());
    mode.dmCopies = 1;
    mode.dmDuplex = duplexOf(info.defaultDuplexMode());
    mode.dmColor = info.defaultColorMode() == QPrinter::Color ? kColour : kMonochrome;
    const QList<int> dpi = info.supportedResolutions();
    // Takes the first listed resolution, which need not be the highest, and uses it for both
    // directions.
    mode.dmPrintQuality = mode.dmYResolution = int16_t(dpi.isEmpty() ? kDefaultDpi : dpi.front());
    mode.dmCollate = kCollate;
    // These bits say which fields hold a value. DoOpenPrinter uses them as its mask, so a field
    // left out here could not be asked of the printer through it.
    mode.dmFields = dm::kOrientation | dm::kPaperSize | dm::kCopies | dm::kDuplex | dm::kColor | dm::kPrintQuality |
                    dm::kYResolution | dm::kCollate;
    return mode;
}

std::optional<DevMode> QtPrinterList::apply(std::string_view device, const DevMode &asked) const
{
    const QPrinterInfo info = find(device);
    std::optional<DevMode> base = defaults(device);
    if (!base)
        return std::nullopt;
    DevMode out = *base;
    MergeDevModeFields(out, asked);
    // Keeps the printer's own fields marked even when asked carried only some of them.
    out.dmFields |= base->dmFields;
    // What the printer cannot do stays at its own default.
    if (out.dmOrientation != kPortrait && out.dmOrientation != kLandscape)
        out.dmOrientation = base->dmOrientation;
    // Zero or negative copies go back to the printer's own count, which is 1.
    if (out.dmCopies < 1)
        out.dmCopies = base->dmCopies;
    // Turns the Windows number back into a Qt size to compare it with the queue's list. A size
    // outside the list stays only if the queue takes custom sizes.
    const QPageSize paper(QPageSize::id(out.dmPaperSize));
    if (!papersOf(info).contains(paper) && !info.supportsCustomPageSizes())
        out.dmPaperSize = base->dmPaperSize;
    if (!info.supportedDuplexModes().contains(qtDuplex(out.dmDuplex)))
        out.dmDuplex = base->dmDuplex;
    // Any value other than kColour is checked as greyscale.
    if (!info.supportedColorModes().contains(out.dmColor == kColour ? QPrinter::Color : QPrinter::GrayScale))
        out.dmColor = base->dmColor;
    const QList<int> dpi = info.supportedResolutions();
    // Without a list there is nothing to check against, and the asked value stands. With 600 and
    // 1200 listed, an asked 300 sets both directions to 600, the first listed.
    if (!dpi.isEmpty() && !dpi.contains(out.dmPrintQuality))
        out.dmPrintQuality = out.dmYResolution = base->dmPrintQuality;
    return out;
}

// The print system's queues as the set-up dialog lists them.
static std::vector<PrintQueueChoice> QueueChoices()
{
    std::vector<PrintQueueChoice> queues;
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        PrintQueueChoice q;
        q.name = info.printerName().toStdString();
        q.isDefault = info.isDefault();
        q.where = info.location().toStdString();
        // Both the aborted and the error state read "Stopped"; an idle queue falls to "Ready".
        switch (info.state()) {
        case QPrinter::Active: q.state = "Printing"; break;
        case QPrinter::Aborted:
        case QPrinter::Error: q.state = "Stopped"; break;
        default: q.state = "Ready"; break;
        }
        // The number kept with each name is what the dialog hands back as the chosen paper, ready
        // for dmPaperSize.
        for (const QPageSize &size : papersOf(info))
            q.papers.push_back({int16_t(size.windowsId()), size.name().toStdString()});
        q.defaultPaper = int16_t(defaultPaperOf(info).windowsId());
        queues.push_back(std::move(q));
    }
    return queues;
}

bool QtPrinterList::runSetupDialog(DevMode &mode, DevNames &names)
{
    std::vector<PrintQueueChoice> queues = QueueChoices();
    if (queues.empty()) {
        // The text must be registered before it is looked up, and the selection's strings may not
        // have been added yet.
        RegisterPrinterStrings();
        QWSMessageBox(platform::resources::text(ids::kNoPrinter), msgbox::kOk);
        return false;
    }
    // The queues are moved into the dialog, so the local list must not be used after this.
    PrintSetupDialog dialog(std::move(queues), names.device, mode.dmPaperSize, mode.dmOrientation == kLandscape,
                            QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const std::string chosen = dialog.queue();
    std::optional<DevNames> chosenNames = this->names(chosen);
    if (!chosenNames)
        return false; // the queue went while the dialog was open
    // Another queue starts from its own settings; the same one keeps the rest of the selection's.
    DevMode asked = chosen == names.device ? mode : DevMode{};
    asked.dmOrientation = dialog.landscape() ? kLandscape : kPortrait;
    asked.dmPaperSize = dialog.paper();
    // A merge takes only marked fields, so without these bits the dialog's choices could be
    // dropped. For another queue these two are all that is asked, and copies, duplex and colour
    // come from its defaults.
    asked.dmFields |= dm::kOrientation | dm::kPaperSize;
    // Run through apply() so that the caller gets what the queue keeps, not just what was chosen.
    std::optional<DevMode> kept = apply(chosen, asked);
    if (!kept)
        return false;
    // Both are written only after every step has succeeded, so a false return leaves the caller's
    // settings and names unchanged.
    names = *chosenNames;
    mode = *kept;
    return true;
}

} // namespace app::ui
