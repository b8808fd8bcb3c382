// QDB_SqlRun: the script (a file, or text beginning with "#") is copied with its parameters
// substituted into a private temporary file, uploaded after an SQL request, and the results
// are written to the result file. Temporary files never outlive the call.
#include "qdb_api.h"

#include "dbclient/ClientList.h"
#include "dbclient/SqlScript.h"
#include "dbclient/Trace.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

using namespace qdb;

namespace {

// A uniquely named file of mode 0600, removed when this object goes.
class TempFile {
public:
    TempFile(const std::string &folder, const char *prefix)
    {
        std::string pattern = folder + "/" + prefix + "XXXXXX";
        m_fd = ::mkstemp(pattern.data());
        if (m_fd >= 0)
            m_path = pattern;
    }
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    bool ok() const { return m_fd >= 0; }
    const std::string &path() const { return m_path; }

    bool write(std::string_view bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

private:
    int m_fd = -1;
    std::string m_path;
};

bool readWhole(const char *path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int32_t runScript(CClientData &c, const char *script, const char *resultFile,
                  const char *arguments, int32_t flags)
{
    const std::string folder = trace::tempFolder();
    if (folder.empty()) {
        trace::line("QDB_SQLRun(): error getting TempPath %d\n", errno);
        return QDB_TEMP_FILE_FAILED;
    }
    std::string text;
    if (script[0] == '#') {
        // Kept as the server expects it: the text with its "#" and its terminating zero.
        text.assign(script, std::strlen(script) + 1);
    } else if (!readWhole(script, text)) {
        return QDB_TEMP_FILE_FAILED;
    }
    TempFile copy(folder, "con");
    if (!copy.ok()) {
        trace::line("QDB_SQLRun(): error generating script file name %d\n", errno);
        return QDB_TEMP_FILE_FAILED;
    }
    std::optional<std::string> substituted = substituteParameters(text, arguments);
    if (!substituted)
        return QDB_INVALID_ARGUMENT;
    if (!copy.write(*substituted))
        return QDB_TEMP_FILE_FAILED;
    if (c.InitPkt() != QDB_OK)
        return c.ret_val;
    const Arg args[] = {Arg::text(copy.path().c_str()), Arg::text(resultFile), Arg::value(flags)};
    int32_t rc = c.SendPkt(kSqlScript, 0, args, {copy.path(), resultFile});
    return rc == QDB_OK ? c.ret_val : rc;
}

} // namespace

int32_t QDB_SqlRun(const char *script, const char *resultFile, const char *arguments, int32_t flags)
{
    trace::line("QDB_SqlRun(ENTRA) scrip %s retfile %s argv %s flags %d\n", script ? script : "",
                resultFile ? resultFile : "", arguments ? arguments : "", flags);
    if (!script || !resultFile)
        return QDB_NO_SCRIPT;
    return withClient([&](CClientData &c) -> int32_t {
        int32_t rc = runScript(c, script, resultFile, arguments, flags);
        trace::line("QDB_SqlRun(SALE) rc=%d \n", rc);
        return rc;
    });
}
