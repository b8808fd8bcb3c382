// The library's one module object: it marks the library's loading and unloading in the
// library's log, so that every process that loaded it leaves its inetlog file.
#include "support/InetLog.h"

namespace {

class CZAV_InetApp {
public:
    CZAV_InetApp() { support::WriteInetLog("CZAV_InetApp::CZAV_InetApp Entering... \n"); }
    ~CZAV_InetApp() { support::WriteInetLog("CZAV_InetApp::~CZAV_InetApp Entering... \n"); }
};

const CZAV_InetApp theInetApp;

} // namespace
