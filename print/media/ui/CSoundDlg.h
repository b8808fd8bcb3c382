// The sound and media dialog: the work station's test bench for media. It plays and records
// files, plays CD tracks and opens doors, sends typed MCI commands, plays system sounds, shows
// positions, sets mixer controls and the recording source, and lists the remote GUI's items.
#pragma once

#include "print/media/CMCIWnd.h"
#include "print/media/CdAudio.h"
#include "print/media/MediaMixer.h"

#include <QDialog>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

namespace media {

// What the dialog works with: its own media window is made on this channel and shell.
struct SoundDlgServices {
    MciChannel &channel;
    MediaShell &shell;
    MediaMixer &mixer;
    CdDrives &drives;
    CMCIWnd *remoteGui = nullptr; // the remote GUI's media window, none without a DWM session
};

class CSoundDlg : public QDialog, private MciNotifySink {
public:
    CSoundDlg(SoundDlgServices services, QWidget *parent = nullptr);
    ~CSoundDlg() override;

    // Without a mixer device the dialog does not open: "None audio mixer found !!", Cancel.
    int DoModal();

    // The actions, also reached by the buttons (which first ask for a file or an entry).
    bool playFile(const std::string &file);
    bool recordTo(const std::string &file);
    bool closeEntry(uint32_t item);
    bool pauseEntry(uint32_t item);
    bool resumeEntry(uint32_t item);
    void sendCommand();
    void playNamedSound();
    void refresh(bool fromState = false);
    std::string ownStatusText();
    std::string remoteStatusText();

    QWidget *control(int id) const;
    CMCIWnd &mediaWindow();

protected:
    void done(int result) override;

private:
    struct Entry {
        std::string name;
        bool paused = false;
    };

    void mciNotify(uint32_t flag, uint32_t mciDeviceId) override;
    void build();
    QPushButton *button(int id, const char *text);
    void selectMixerDevice(int device);
    void selectMixerLine();
    void readControls();
    void writeControls();
    void toggleSource(int row);
    void fillDrives();
    void fillTracks();
    void playTrack();
    void stopTrack();
    void showPositions();
    uint32_t pick(bool paused);
    void closeAll();

    SoundDlgServices m_services;
    std::unique_ptr<CMCIWnd> m_wnd;
    std::map<uint32_t, Entry> m_entries; // by item number
    uint32_t m_cdItem = 0;
    char m_drive = 0;
    uint32_t m_commands = 0, m_notifications = 0;
    std::vector<uint32_t> m_devices;
    int m_device = 0;
    uint32_t m_line = 0, m_controls = 0, m_level = 0;
    RecordChoice m_sources;
    std::vector<uint32_t> m_sourceRows;
    bool m_refreshing = false;
    QTimer m_positions;
    std::string m_status;
};

} // namespace media
