// The printer test dialog: while the test file "PRESO.PRT" (in the program's data folder) is
// printed on the chosen printer, the program's picture "ORVEX.PCX" is shown; afterwards the
// picture the test produced ("PRESO.TIF", in the user's data folder) is shown with zoom and
// print buttons. The test itself is the caller's (the printer renderer's PrinterTest).
#pragma once

#include "bitmap/CDib.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QScrollArea;

namespace print::ui {

class CPrtTestDlg final : public QDialog {
public:
    static constexpr int kOk = 1, kZoomIn = 1034, kZoomOut = 1035, kPrint = 1036, kText = 1123, kPicture = 1033;
    static constexpr unsigned kTesting = 39, kPassed = 40, kFailed = 44, kFileMissing = 422;
    static constexpr const char *kTestFile = "PRESO.PRT", *kResultPicture = "PRESO.TIF",
                                *kWaitPicture = "ORVEX.PCX";

    struct Folders {
        std::filesystem::path program; // the test file and the waiting picture
        std::filesystem::path results; // the test's picture
    };
    // The printer test on the printer with that test file; true when it passed.
    using RunTest = std::function<bool(const std::string &printer, const std::filesystem::path &testFile)>;
    // A message of the program's text number, filled with a name.
    using ShowMessage = std::function<void(unsigned id, const std::string &name)>;

    // Adds the dialog's texts (safe to call more than once).
    static void RegisterStrings();

    CPrtTestDlg(std::string printer, Folders folders, RunTest run, ShowMessage message, QWidget *parent = nullptr);

    QWidget *Item(int id) const;

private:
    void RunTestNow();
    void Zoom(bool in);
    bool CheckFile(const std::filesystem::path &file);
    bool ShowImage(const std::filesystem::path &file);
    void ShowPicture();
    void FitPicture();
    void OnPrint();
    QRect WorkArea() const;

    std::string m_strPrinter;
    Folders m_folders;
    RunTest m_run;
    ShowMessage m_message;
    QLabel *m_text;
    QScrollArea *m_area;
    QLabel *m_picture;
    QPushButton *m_ok, *m_zoomIn, *m_zoomOut, *m_print;
    CDib m_image;
    QSize m_initialSize;
    int m_nZoomLevel = 0;
    double m_zoom = 1.0;
};

} // namespace print::ui
