// Helpers of the designer window's tests: the program around the window (settings in a map,
// questions answered from a queue, Cancel when it is empty, file dialogs that return queued
// paths), golden scripts copied to a private folder, grabs for a person to look at.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../app/ModalDriver.h"
#include "../designer/DesignerTestSupport.h"
#include "designer/ui/CFrameDlg.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignerShell.h"

namespace designer_test {

struct FakeShell : designer::ui::DesignerShell {
    std::map<std::string, std::string> settings;
    std::deque<designer::ui::Answer> answers;
    std::vector<std::string> asked;
    std::deque<std::string> chosen;

    std::optional<std::string> ReadSetting(std::string_view section, std::string_view key) override
    {
        auto it = settings.find(std::string(section) + "/" + std::string(key));
        return it == settings.end() ? std::nullopt : std::optional(it->second);
    }
    void WriteSetting(std::string_view section, std::string_view key, std::string_view value) override
    {
        settings[std::string(section) + "/" + std::string(key)] = std::string(value);
    }
    designer::ui::Answer Ask(QWidget *, const std::string &text, bool) override
    {
        asked.push_back(text);
        if (answers.empty())
            return designer::ui::Answer::Cancel;
        designer::ui::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    designer::ui::Answer AskYesNo(QWidget *owner, const std::string &text, bool) override
    {
        return Ask(owner, text, false);
    }
    // Every box's text goes to asked, in order; the information boxes' to informed as well.
    std::vector<std::string> informed;
    void Inform(QWidget *, const std::string &text) override
    {
        asked.push_back(text);
        informed.push_back(text);
    }
    designer::ui::DesignerHost *Host() override { return host; }
    designer::ui::DesignerHost *host = nullptr;
    std::vector<designer::ui::FileChoice> choices;
    std::optional<std::string> ChooseFile(QWidget *, const designer::ui::FileChoice &choice) override
    {
        choices.push_back(choice);
        if (chosen.empty())
            return std::nullopt;
        std::string path = chosen.front();
        chosen.pop_front();
        return path;
    }
};

inline std::filesystem::path copyGolden(const std::string &name)
{
    auto to = scratchDir() / name;
    std::filesystem::copy_file(goldenDir() / name, to);
    return to;
}

inline void grab(QWidget &w, const std::string &name)
{
    QApplication::processEvents();
    std::filesystem::create_directories(ORVEXWS_GRAB_DIR);
    ASSERT_TRUE(w.grab().save(QString::fromStdString(std::string(ORVEXWS_GRAB_DIR) + "/" + name)));
}

inline designer::CQhRes *resNamed(designer::ui::CFrameDlg &frame, const std::string &name)
{
    designer::CQhRes *found = nullptr;
    frame.resFile()->ForEachRes([&](designer::CQhRes &r) {
        if (r.name == name)
            found = &r;
    });
    return found;
}

inline void destroyDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A control of a dialog by the number its template gives it, as the dialog names it.
template <class T> T *ctl(const QWidget &dialog, int id)
{
    T *found = dialog.findChild<T *>(QStringLiteral("ctl%1").arg(id));
    EXPECT_TRUE(found) << "no control " << id;
    return found;
}

// A control on the design surface by its item's name, as the surface names its widgets.
inline QWidget *controlOnSurface(designer::ui::CFrameDlg &frame, const std::string &name)
{
    QWidget *client = frame.surface()->formClient();
    return client ? client->findChild<QWidget *>(QString::fromStdString(name), Qt::FindDirectChildrenOnly) : nullptr;
}

// Answers the next name prompt that opens as a user does: types the text over the one offered
// (keeps that one when the text is empty) and presses OK.
inline void answerNextPrompt(std::string text)
{
    app::ui::dialogtest::whenModalOpens([text = std::move(text)](QWidget *prompt) {
        if (auto *edit = prompt->findChild<QLineEdit *>(QStringLiteral("text")); edit && !text.empty())
            edit->setText(QString::fromStdString(text));
        if (auto *dialog = qobject_cast<QDialog *>(prompt))
            dialog->accept();
    });
}

// A widget of the designer by its object name (the frame's panes, a dialog's lists). The name
// decides: the panes' classes have no meta-object of their own to tell them apart by type.
template <class T> T *named(const QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromUtf8(name));
    EXPECT_TRUE(found) << name;
    return found;
}

} // namespace designer_test
