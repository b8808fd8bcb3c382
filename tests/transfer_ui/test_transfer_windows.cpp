// The transfer windows: the progress window's fields and guarded figures, the question asked
// before a received file is created, and the selection of a user-started transfer. The
// windows are saved under <build>/grabs/ for a person to look at.
#include "transfer/ui/CZMSelDlg.h"
#include "transfer/ui/CZMinterface.h"
#include "transfer/ui/ReceiveOfferDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

namespace transfer {
namespace {

QApplication &app()
{
    static int argc = 1;
    static char name[] = "test_transfer_ui";
    static char *argv[] = {name, nullptr};
    static QApplication *a = new QApplication(argc, argv);
    return *a;
}

void grab(QWidget &w, const char *file)
{
    w.adjustSize();
    QDir().mkpath(QStringLiteral(ORVEXWS_GRAB_DIR));
    w.grab().save(QStringLiteral(ORVEXWS_GRAB_DIR "/") + QLatin1String(file));
}

bool showsText(const QWidget &w, const QString &text)
{
    for (const QLabel *l : w.findChildren<QLabel *>())
        if (l->text().contains(text))
            return true;
    return false;
}

// The value beside a label of the window's form ("Errors (file):" ...), empty when there is none.
QString fieldText(const QWidget &w, const QString &label)
{
    for (const QFormLayout *form : w.findChildren<QFormLayout *>())
        for (int row = 0; row < form->rowCount(); ++row) {
            const QLayoutItem *name = form->itemAt(row, QFormLayout::LabelRole);
            const QLayoutItem *value = form->itemAt(row, QFormLayout::FieldRole);
            const auto *nameLabel = name ? qobject_cast<const QLabel *>(name->widget()) : nullptr;
            const auto *valueLabel = value ? qobject_cast<const QLabel *>(value->widget()) : nullptr;
            if (nameLabel && valueLabel && nameLabel->text() == label)
                return valueLabel->text();
        }
    return {};
}

QPushButton *button(const QWidget &w, const QString &text)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

TEST(ProgressWindow, ShowsTheTransferAndCountsErrors)
{
    app();
    int cancels = 0;
    CZMinterface w(QStringLiteral("Receiving files"), [&] { ++cancels; });
    w.protocol("ZMODEM/CRC32");
    w.newFile("empty", 0, 0, 1, 3);
    EXPECT_TRUE(showsText(w, QStringLiteral("unknown"))); // no length: nothing divides by it
    w.position(0);
    w.newFile("alpha.bin", 6000, 1600000000, 2, 3);
    w.position(0); // no time and no bytes yet: no rate, no time left, no fault
    w.message(MessageKind::Error, "Bad CRC");
    w.message(MessageKind::ErrorUncounted, "Got ZNAK");
    w.position(6000);
    EXPECT_EQ(fieldText(w, "Errors (file):"), "1");
    EXPECT_EQ(fieldText(w, "Errors (total):"), "1");
    EXPECT_TRUE(showsText(w, QStringLiteral("2/3")));
    EXPECT_TRUE(showsText(w, QStringLiteral("ZMODEM/CRC32")));
    w.newFile("with blank.txt", 1500, 0, 3, 3);
    EXPECT_EQ(fieldText(w, "Errors (file):"), "0");
    EXPECT_EQ(fieldText(w, "Errors (total):"), "1");
    grab(w, "zmodem_progress.png");
    ASSERT_NE(button(w, QStringLiteral("Cancel")), nullptr);
    button(w, QStringLiteral("Cancel"))->click();
    EXPECT_EQ(cancels, 1);
    w.finished(7600, true);
    EXPECT_TRUE(showsText(w, QStringLiteral("Transfer complete")));
}

// A failed transfer's last line says why it failed, whatever the error line showed before.
TEST(ProgressWindow, AFailedTransferEndsWithItsReason)
{
    app();
    CZMinterface w(QStringLiteral("Receiving files"), [] {});
    w.message(MessageKind::Status, "Waiting for the sender (the next file), 3 tries of 10 s left");
    EXPECT_TRUE(showsText(w, QStringLiteral("3 tries of 10 s left")));
    ASSERT_NE(button(w, QStringLiteral("Cancel")), nullptr) << "Cancel is at hand while it waits";
    w.message(MessageKind::Error, "The sender fell silent between files: no answer to 15 invitations in 150 s");
    w.finished(0, false);
    EXPECT_TRUE(showsText(w, QStringLiteral("Transfer failed: The sender fell silent between files: no answer to "
                                            "15 invitations in 150 s")));
}

TEST(ReceiveOffer, NamesTheFileAndTheFolderAndDefaultsToSkip)
{
    app();
    IncomingOffer offer{"report.txt", "/home/user/Downloads", 1234, 0, true};
    ReceiveOfferDlg dlg(offer);
    EXPECT_TRUE(showsText(dlg, QStringLiteral("report.txt")));
    EXPECT_TRUE(showsText(dlg, QStringLiteral("/home/user/Downloads")));
    EXPECT_TRUE(showsText(dlg, QStringLiteral("replaced")));
    ASSERT_NE(button(dlg, QStringLiteral("Skip")), nullptr);
    EXPECT_TRUE(button(dlg, QStringLiteral("Skip"))->isDefault());
    grab(dlg, "zmodem_offer.png");
    button(dlg, QStringLiteral("Receive all"))->click();
    EXPECT_EQ(dlg.answer(), OfferAnswer::Accept);
    EXPECT_TRUE(dlg.acceptAll());

    ReceiveOfferDlg second(offer);
    button(second, QStringLiteral("Cancel transfer"))->click();
    EXPECT_EQ(second.answer(), OfferAnswer::Cancel);
}

TEST(Selection, SendNeedsFilesAndGivesTheirPaths)
{
    app();
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "/tmp") + "/pick";
    std::filesystem::create_directories(folder);
    for (const char *name : {"a.txt", "b.bin", "c.txt"})
        QFile(QString::fromStdString(folder + "/" + name)).open(QIODevice::WriteOnly);
    ZmodemSelection initial;
    initial.pcFolder = folder;
    CZMSelDlg dlg(false, initial);
    QPushButton *ok = button(dlg, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    auto *files = dlg.findChild<QListWidget *>();
    ASSERT_EQ(files->count(), 3);
    files->item(0)->setSelected(true);
    files->item(2)->setSelected(true);
    EXPECT_TRUE(ok->isEnabled());
    grab(dlg, "zmodem_select.png");
    ZmodemSelection s = dlg.selection();
    EXPECT_EQ(s.protocol, 6);
    ASSERT_EQ(s.files.size(), 2u);
    EXPECT_EQ(s.files[0], folder + "/a.txt");
    EXPECT_EQ(s.files[1], folder + "/c.txt");
}

// Each direction lists the protocols that transfer in it; a code kept from the other
// direction starts at ZMODEM, one of its own is kept.
TEST(Selection, EachDirectionOffersItsOwnProtocols)
{
    app();
    struct Case {
        bool receive;
        int kept;
        std::vector<int> offered;
        int chosen;
    };
    const Case cases[] = {
        {true, 5, {0, 1, 2, 3, 4, 6}, 6},
        {true, 2, {0, 1, 2, 3, 4, 6}, 2},
        {false, 1, {0, 3, 4, 5, 6}, 6},
        {false, 2, {0, 3, 4, 5, 6}, 6},
        {false, 5, {0, 3, 4, 5, 6}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.receive ? "receive" : "send") + ", kept " + std::to_string(c.kept));
        ZmodemSelection initial;
        initial.protocol = c.kept;
        CZMSelDlg dlg(c.receive, initial);
        auto *combo = dlg.findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        std::vector<int> offered;
        for (int i = 0; i < combo->count(); ++i)
            offered.push_back(combo->itemData(i).toInt());
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(dlg.selection().protocol, c.chosen);
    }
}

} // namespace
} // namespace transfer
