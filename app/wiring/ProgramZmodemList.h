// The transfer dialog's ZMODEM route in the program: a list goes that way on a serial session
// whose host is at its command level, when ZMODEM is the chosen protocol and the host has its
// ZMODEM programs (checked once, when the program asks for it); each file then goes over the
// frame's line after its own host command, with the host's files looked at through the
// session's file requests and the replace prompt asked of the user.
#pragma once

#include "transfer/ZmodemChoice.h"
#include "transfer/ui/CSuperFtx.h"

namespace app::ui {

class CMainFrame;

class ProgramZmodemList {
public:
    explicit ProgramZmodemList(CMainFrame &frame) : m_frame(frame) {}
    // The runner's host for one opening of the dialog over link.
    transfer::SuperFtxHost runnerHost(const transfer::FtxLink &link, transfer::TransferPrompts &prompts);

private:
    bool useZmodem(const transfer::FtxLink &link);
    CMainFrame &m_frame;
    transfer::ZmodemProgramsState m_programs; // the check's outcome, kept for later transfers
};

} // namespace app::ui
