// The library's one module object: it marks the library's loading and unloading in the
// library's log, and removes the log when the process ends normally.
#include "support/InetLog.h"

namespace {

class CZAV_InetApp {
public:
    CZAV_InetApp() { support::WriteInetLog("CZAV_InetApp::CZAV_InetApp Entering... \n"); }
    ~CZAV_InetApp()
    {
        support::WriteInetLog("CZAV_InetApp::~CZAV_InetApp Entering... \n");
        support::RemoveInetLog();
    }
};

const CZAV_InetApp theInetApp;

} // namespace
