// What the wait for the disconnecting lock between instances needs of the
// program.
#pragma once

#include "app/wiring/SessionProgressBox.h"
#include "connection/CycleShell.h"
#include "support/CMsgDlg.h"
#include "session/SessionShell.h"
#include "shell/CActivity.h"
#include "shell/LockSema.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace app::ui {

// The wait for another instance's disconnection keeps messages flowing; the
// session box's Cancel, or half a minute, gives it up.
class DisconnectLockWait : public LockWaitHost {
public:
  DisconnectLockWait(connection::CycleShell &shell, const uint32_t &window,
                     const SessionProgressBox &progress)
      : m_shell(shell), m_window(window), m_progress(progress) {}
  bool hasMainFrameWithProfile() override { return true; }
  void showWait(const std::string &) override {
    m_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  }
  bool cancelRequested() override {
    return session::packetcanceled || std::chrono::steady_clock::now() >= m_end;
  }
  void pump() override { m_shell.PeekAndPump(); }
  uint32_t ownWindow() override { return m_window; }
  void clearCancel() override { session::packetcanceled = false; }
  // The session's progress box, when one is up, says that the lock is awaited.
  void setLockDisplay(bool on) override {
    if (CMsgDlg *box = m_progress.box())
      box->SetLockTimer(on);
  }
  bool enableMessageDialogs() override {
    if (CMsgDlg::AreMsgsEnabled())
      return false;
    CMsgDlg::EnableMsgs(true);
    return true;
  }
  void disableMessageDialogs() override { CMsgDlg::EnableMsgs(false); }
  // Takes or releases the application's disconnecting lock, waiting here for
  // it.
  bool LockDisconnecting(CActivity &activity, bool take) {
    activity.lockHost = this;
    const bool ok = activity.LockDisconnecting(take);
    activity.lockHost = nullptr;
    return ok;
  }

private:
  connection::CycleShell &m_shell;
  const uint32_t &m_window;
  const SessionProgressBox &m_progress;
  std::chrono::steady_clock::time_point m_end;
};

} // namespace app::ui
