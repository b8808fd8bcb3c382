// What the user is told as a run starts about the run itself: folders of the program that were
// refused because they are not the user's alone, and a dump of the bytes sent to the host.
#pragma once

class CDebug;

namespace app::ui {

// Names each refused folder and its owner; unattended runs (/AUTOEXIT) say it on standard
// error only.
void WarnRefusedFolders(bool unattended);

// While the sent-data dump is on, says where the bytes typed for the host go and what is left
// out of them.
void WarnSentDataDump(const CDebug &debug, bool unattended);

} // namespace app::ui
