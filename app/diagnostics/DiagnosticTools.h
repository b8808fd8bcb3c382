// The test tools of the main frame's diagnostics menu that reach into other parts of the
// program: the link's socket and encryption, the serial port and its statistics, the network
// transfer tests and the host folders, printing, sound and media, the picture and text
// windows over the terminal view, and the replay of a remote-GUI recording. The objects a tool
// keeps between its runs (the picture dialog, the text window, the file names) live here for
// the frame's lifetime.
#pragma once

#include <QPointer>

#include "platform/message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QWidget;

namespace serial {
class CSerial;
}
namespace terminal::ui {
class COrvexwsView;
class CWSWndEx;
}
namespace app {
class COrvexwsAppCore;
}

namespace app::ui {

class CBmpDlg;
class DiagnosticPictures;
class FrameSession;
class ProgramMedia;
class SerialSessionLine;

// What the tools ask of the main frame and of the program around it.
struct DiagnosticLinks {
    // The tools' dialogs sit on the frame; the socket's notices go to it.
    QWidget &frame;
    platform::TargetId frameId;
    COrvexwsAppCore &app;
    std::function<FrameSession *()> session;
    std::function<terminal::ui::COrvexwsView *()> view;
    // True when the host takes dropped files (the frame's drop acceptance brought up to date).
    std::function<bool()> updateDragAccept;
    // Bytes encrypted into the link's frames; false when the link does not encrypt.
    std::function<bool(std::span<const uint8_t>, std::vector<uint8_t> &)> encrypt;
    std::function<ProgramMedia &()> media;
    // The run's printing, once a view made it (false before): the capture's check, and a
    // binary print file sent to the chosen printer.
    std::function<bool()> checkCapture;
    std::function<bool(const std::string &)> printBinFile;
};

// The user's editor shows a text file of the diagnostics (a trace, a histogram).
void OpenInTextViewer(const std::string &file);

class DiagnosticTools {
public:
    explicit DiagnosticTools(DiagnosticLinks links);
    ~DiagnosticTools();
    DiagnosticTools(const DiagnosticTools &) = delete;
    DiagnosticTools &operator=(const DiagnosticTools &) = delete;

    // The readable bytes of the emulation socket, in the test's words; the socket's notice is
    // armed again when bytes wait.
    std::string SocketTest();
    // The two key lines encrypted into frames and sent on the link cut after the first frame
    // plus `split` bytes; false when the link does not encrypt.
    bool EncryptSplitTest();
    void EncryptFileTool();
    // The serial port of the session, else the COM port test's own; none without either.
    serial::CSerial *SerialPort();
    void ComPortTest();
    void SerialReadTest();
    void SerialStatistics();
    void SendFileTest();
    void ReceiveFileTest();
    void HostFolderTest();
    void ServerTest();
    void PrintCaptureTest();
    void PrintFileTool();
    void SoundDialog();
    void PictureTest();
    void TextWindowTest();
    void PlayRemoteGuiDemo();

private:
    bool ChooseTestFile(bool receiving, std::string &file);

    DiagnosticLinks m_links;
    std::unique_ptr<SerialSessionLine> m_comTest;
    std::unique_ptr<DiagnosticPictures> m_pictures;
    std::unique_ptr<CBmpDlg> m_pictureDialog;
    QPointer<terminal::ui::CWSWndEx> m_textWindow;
    std::string m_hostFolder = "/HOLA";
    std::string m_sourceFile, m_targetFile;
    std::string m_peerAddress;
};

} // namespace app::ui
