// Helpers of the designer window's tests: the program around the window (settings in a map,
// questions answered from a queue, Cancel when it is empty, file dialogs that return queued
// paths), golden scripts copied to a private folder, grabs for a person to look at.
#pragma once

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../designer/DesignerTestSupport.h"
#include "designer/ui/CFrameDlg.h"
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

} // namespace designer_test
