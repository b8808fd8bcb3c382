// Drives the shell's modal dialogs in tests as a user would: the next modal dialog that opens
// is handed to a function (filled and accepted by control id), and each dialog can leave a
// PNG grab under <build>/grabs/dialogs/ for a person to look at.
#pragma once

#include "shell/CDebug.h"
#include "shell/ui/CTemplateDlg.h"
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace app::ui::dialogtest {

// The same for a dialog of the shell's own kind.
template <class Dialog> void whenDialogOpens(std::function<void(Dialog &)> act, int timeoutMs = 5000)
{
    whenModalOpens(
        [act = std::move(act)](QWidget *w) {
            if (auto *dialog = dynamic_cast<Dialog *>(w))
                act(*dialog);
        },
        timeoutMs);
}

// Presses a button of the dialog as a user's click does (nothing when it has none of that id).
inline void clickButton(CTemplateDlg &dialog, int id)
{
    if (auto *button = dialog.item<QAbstractButton>(id))
        button->click();
}

// The help requests of a stretch of a test, as the trace tells them: each request writes
// "WinHelp(<command>, <context>)" into it (only the first of a run also shows a box).
class HelpRequests {
public:
    HelpRequests()
        : m_file(std::filesystem::path(ORVEXWS_TEST_ROOT) / ("help_requests_" + std::to_string(::getpid()) + ".trz"))
    {
        std::filesystem::remove(m_file);
        m_oldFile = std::exchange(theDebug.m_pszFile[1], m_file.string());
        theDebug.m_bTrace = 1;
        theDebug.OpenCharDump(1);
    }
    ~HelpRequests()
    {
        end();
        theDebug.m_pszFile[1] = m_oldFile;
    }
    // The commands of the requests so far (HelpCommand values), in order; the trace ends.
    std::vector<int> take()
    {
        end();
        std::ifstream in(m_file);
        const std::string trace{std::istreambuf_iterator<char>(in), {}};
        const std::regex request(R"(WinHelp\((\d+), 0x[0-9A-F]+\))");
        std::vector<int> commands;
        for (std::sregex_iterator m(trace.begin(), trace.end(), request), last; m != last; ++m)
            commands.push_back(std::stoi((*m)[1].str()));
        return commands;
    }

private:
    void end()
    {
        theDebug.CloseCharDump(1);
        theDebug.m_bTrace = 0;
    }
    std::filesystem::path m_file;
    std::string m_oldFile;
};

// Types the name into a file dialog's name field and accepts it, as a user does.
inline void acceptFileName(QFileDialog &dialog, const std::string &name)
{
    if (auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(QString::fromStdString(name));
    static_cast<QDialog &>(dialog).accept(); // QFileDialog::accept checks the name as a click does
}

// The first widget of the class inside root (the shell's dialogs have no meta-object of their
// own for findChild to tell them apart).
template <class W> W *findWidget(QWidget &root)
{
    for (QWidget *w : root.findChildren<QWidget *>())
        if (auto *found = dynamic_cast<W *>(w))
            return found;
    return nullptr;
}

// A property sheet's tabs (the sheet's own, not those of a page).
inline QTabWidget *sheetTabs(QDialog &sheet)
{
    return sheet.findChild<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

// The page in front, as the user sees it (none when it is not a Page).
template <class Page = QWidget> Page *frontTab(QDialog &sheet)
{
    return sheetTabs(sheet) ? dynamic_cast<Page *>(sheetTabs(sheet)->currentWidget()) : nullptr;
}

inline int frontTabIndex(QDialog &sheet) { return sheetTabs(sheet) ? sheetTabs(sheet)->currentIndex() : -1; }

// Clicks the tab of the page that holds the widget.
inline void clickTabOf(QDialog &sheet, const QWidget &inside)
{
    QTabWidget *tabs = sheetTabs(sheet);
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (tabs->widget(i) == &inside || tabs->widget(i)->isAncestorOf(&inside))
            tabs->setCurrentIndex(i);
}

// Presses a property sheet's OK (IDOK) or Cancel (IDCANCEL).
inline void clickSheetButton(QDialog &sheet, int id)
{
    auto *buttons = sheet.findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    if (QPushButton *button = buttons ? buttons->findChild<QPushButton *>(QString("ctl%1").arg(id)) : nullptr)
        button->click();
}

// Saves the widget's grab as <build>/grabs/dialogs/<name>.png.
inline void saveGrab(QWidget &widget, const std::string &name)
{
    const std::filesystem::path dir = std::filesystem::path(ORVEXWS_BINARY_DIR) / "grabs" / "dialogs";
    std::filesystem::create_directories(dir);
    widget.grab().save(QString::fromStdString((dir / (name + ".png")).string()));
}

} // namespace app::ui::dialogtest
