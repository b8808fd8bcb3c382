// Host forms on real widgets (offscreen): a DWM executor over the Qt host windows, driven by
// the DWM test host's commands, with the helpers of the form tests (window numbers, events
// the host fetches, lists and their selection) and grabs saved under <build>/grabs/.
#pragma once

#include "DwmFixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>
#include <filesystem>

#include "remotegui/ui/CQuilledit.h"
#include "remotegui/ui/HostControl.h"
#include "remotegui/ui/QtHostWindows.h"

namespace remotegui::test {

using dwmhost::Bytes;
using dwmhost::Command;
using dwmhost::Longs;
using dwmhost::Words;
using namespace terminal;

inline void SaveGrab(QWidget &widget, const std::string &name)
{
    std::filesystem::create_directories(ORVEXWS_GRAB_DIR);
    widget.grab().save(QString::fromStdString(std::string(ORVEXWS_GRAB_DIR).append("/").append(name).append(".png")));
}

// What the user sees of a text box: its editor of several lines and its browse button (none
// when it has not got them).
inline QPlainTextEdit *LinesOf(const ui::CQuilledit &box)
{
    return box.findChild<QPlainTextEdit *>(QString(), Qt::FindDirectChildrenOnly);
}
inline QToolButton *BrowseButtonOf(const ui::CQuilledit &box)
{
    return box.findChild<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
}

// Copies the host's files from a folder of the test, as the file transfer would.
class FolderTransfer final : public HostFileTransfer {
public:
    explicit FolderTransfer(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    bool Transfer(const HostTransfer &t, std::string &why) override
    {
        std::error_code ec;
        std::filesystem::copy_file(m_folder / std::filesystem::path(t.source).filename(), t.target,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        why = ec.message();
        return !ec;
    }
    std::optional<uint16_t> SessionHostNumber() const override { return 1; }

private:
    std::filesystem::path m_folder;
};

class HostForms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_remotegui_forms";
        static char *argv[] = {name, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
    }

    HostForms()
    {
        m_viewWidget.resize(640, 400);
        m_viewWidget.show();
        m_host.windows = &m_widgets;
        auto link = std::make_unique<MemoryLink>();
        m_link = link.get();
        m_dwm = std::make_unique<CDwm>(m_host, m_media, std::move(link), false);
    }

    dwmhost::Packet Run(const Bytes &command, const std::vector<std::string> &texts = {})
    {
        Bytes all = command;
        if (!texts.empty()) {
            all[2] |= 0x01;
            const Bytes second = dwmhost::StringsPacket(texts);
            all.insert(all.end(), second.begin(), second.end());
        }
        m_link->in.insert(m_link->in.end(), all.begin(), all.end());
        bool error = false;
        m_dwm->AssembleCmd(size_t(m_dwm->GetAvailableBytes(error)), nullptr);
        auto answer = m_link->out.Next();
        EXPECT_TRUE(answer);
        return answer.value_or(dwmhost::Packet{});
    }

    int32_t New(int left, int top, int width, int height, int type, int father, const std::string &text = {})
    {
        const int32_t number = Run(Command(131, Longs({left, top, width, height, type, father}))).header.rc;
        if (number > 0 && !text.empty()) {
            EXPECT_EQ(Run(Command(91, Words({number})), {text}).header.rc, 0);
        }
        return number;
    }

    // cwProcedure for one event of a window; the host's procedure is its window number.
    void Listen(int window, uint16_t event)
    {
        Bytes p = Words({0x42, window, event, 0xFFFF, 1});
        dwmhost::PutU32(p, uint32_t(window));
        dwmhost::PutU16(p, 1);
        dwmhost::PutU32(p, 0x100 + uint32_t(event));
        p.resize(79 - 16, uint8_t(window));
        ASSERT_EQ(Run(Command(48, p)).header.rc, 0) << "window " << window << " event " << event;
    }

    // The events waiting: one notice each on the terminal session, then cwGetMsg until rc 1.
    std::vector<dwmhost::EventRecord> Events()
    {
        QApplication::processEvents();
        std::vector<dwmhost::EventRecord> out;
        for (;;) {
            auto answer = Run(Command(80, Bytes(99, 0)));
            if (answer.header.rc != 0)
                break;
            out.push_back(*dwmhost::ReadEvent(answer.body));
        }
        EXPECT_EQ(m_host.emulation, std::vector<uint8_t>(out.size(), 0xEF));
        m_host.emulation.clear();
        return out;
    }

    // cwSetList: the kind word (the entry selected after the fill), the count, then the texts.
    int32_t SetList(int window, uint16_t kind, const std::vector<std::string> &texts)
    {
        Bytes data = Words({kind, int(texts.size()), 0});
        for (const std::string &t : texts) {
            data.insert(data.end(), t.begin(), t.end());
            data.push_back(0);
        }
        Bytes all = Command(81, Words({window}));
        all[2] |= 0x01;
        const Bytes second = Command(0, data);
        all.insert(all.end(), second.begin(), second.end());
        m_link->in.insert(m_link->in.end(), all.begin(), all.end());
        bool error = false;
        m_dwm->AssembleCmd(size_t(m_dwm->GetAvailableBytes(error)), nullptr);
        return m_link->out.Next().value_or(dwmhost::Packet{}).header.rc;
    }

    using Sel = std::pair<int16_t, int16_t>;
    Sel Selection(int window)
    {
        const auto answer = Run(Command(84, Words({window, 0, 0})));
        EXPECT_GE(answer.body.size(), 6u);
        EXPECT_EQ(answer.header.rc, 0);
        const uint8_t *b = answer.body.data();
        return {int16_t(b[2] | b[3] << 8), int16_t(b[4] | b[5] << 8)};
    }

    std::optional<std::string> Item(int index, int window)
    {
        if (Run(Command(86, Words({window, index}))).header.rc != 0)
            return std::nullopt;
        auto data = m_link->out.Next();
        return data ? std::optional(std::string(data->body.begin(), data->body.end())) : std::nullopt;
    }

    template <class W>
    W *WidgetOf(int32_t number)
    {
        CWMObj *obj = m_dwm->windows().Find(number);
        auto *window = obj ? dynamic_cast<ui::ControlWindow *>(obj->GetWnd()) : nullptr;
        ui::HostControl *control = window ? window->control() : nullptr;
        return control ? dynamic_cast<W *>(control->widget()) : nullptr;
    }

    QWidget m_viewWidget;
    CWMObj m_viewObject{0, wCLASS_GENERIC, nullptr, 0};
    ui::QtHostWindows m_widgets{&m_viewObject, &m_viewWidget, nullptr};
    NoMediaCommands m_media;
    RecordingHost m_host;
    MemoryLink *m_link = nullptr;
    std::unique_ptr<CDwm> m_dwm;
};

} // namespace remotegui::test
