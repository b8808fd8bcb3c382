// The cycle test host's answer to each request of the session cycle.
#include "CycleTestWire.h"
#include "HostLinkCipher.h"

#include <arpa/inet.h>

#include <algorithm>

namespace sessiontest {

using namespace wire;

// Builds the reply to one request: the command picks the layout, fields are read from q at fixed
// offsets, and an empty vector means no answer. Work that must follow the reply, such as attaching
// a stream or removing a session, is handed back in after for the caller to run. A null tcp means
// the request has no service connection to take over. Where a case does take it over, it moves the
// descriptor out of the link into the closure, which then owns it.
std::vector<uint8_t> CycleTestHost::answer(int16_t command, const std::vector<uint8_t> &q, uint32_t peer, Link *tcp,
                                           std::function<void()> &after)
{
    std::vector<uint8_t> a;
    switch (command) {
    case cWHO:
        if (m_silent)
            return {};
        putText(a, 0, m_options.name.substr(0, 28));
        // The resize must precede the indexed writes below, which need the bytes to exist. It zero
        // fills the gap after the name, and 35 is the end of the last field, 33 plus 2.
        a.resize(35);
        a[29] = m_options.mode;
        a[30] = m_options.kind;
        put16(a, 31, m_options.availability);
        put16(a, 33, m_options.version);
        return a;
    case cSESSIONLIST: {
        a.resize(38);
        put16(a, 29, m_options.version);
        put16(a, 32, m_options.availability);
        std::vector<uint8_t> list;
        for (const auto &[process, s] : m_sessions) {
            const size_t at = list.size();
            list.resize(at + 24);
            putText(list, at + 4, s.account.substr(0, 7));
            putText(list, at + 12, s.program.substr(0, 7));
            put16(list, at + 20, uint16_t(s.process));
            put16(list, at + 22, uint16_t(s.instance));
        }
        // Entries are 24 bytes each, so two sessions give a count of 2, a list size of 48 and a
        // reply of 38 + 48 = 86 bytes.
        put16(a, 34, uint16_t(list.size() / 24));
        put16(a, 36, uint16_t(list.size()));
        a.insert(a.end(), list.begin(), list.end());
        return a;
    }
    case cWHERE: {
        const int16_t instance = int16_t(get16(q, 0));
        for (const auto &[process, s] : m_sessions) {
            if (s.instance != instance)
                continue;
            const size_t at = a.size();
            a.resize(at + 23);
            put16(a, at + 17, uint16_t(s.process));
            put32(a, at + 19, peer);
        }
        // An empty vector would mean no answer at all, so "nothing found" needs some bytes.
        if (a.empty())
            a.resize(2); // a short answer: no entry
        return a;
    }
    case cSTART:
    case cNEWSTART: {
        const uint16_t clientPort = get16(q, 0);
        const std::string account = getText(q, 6, 9);
        const int16_t instance = int16_t(get16(q, 15));
        const std::string password = getText(q, 17, 9);
        a.resize(61);
        // The information word is filled in every answer, refusals too.
        put16(a, 55, kStartInformationWord);
        int16_t rc = 0;
        // A prepared refusal goes before the account check and serves one start; the reset lets
        // the next one through to the normal path.
        if (m_refuse) {
            rc = m_refuse->first;
            put16(a, 4, m_refuse->second);
            m_refuse.reset();
        } else if (!m_accounts.empty()) {
            // With no accounts set up, every name and password is accepted.
            auto it = m_accounts.find(account);
            if (it == m_accounts.end() || it->second != password)
                rc = 7; // login refused
        }
        put16(a, 0, uint16_t(rc));
        // Leaving here means a refused start uses up no process number and adds no session.
        if (rc != 0)
            return a;
        const int16_t process = m_nextProcess++;
        m_sessions[process] = Session{process, instance, account, "CSI", false, tcp != nullptr, {}};
        putText(a, 6, "ORVEX 5.08");
        putText(a, 38, "SN-42");
        a[54] = uint8_t(m_options.level);
        // On success offset 4 holds the process number; a prepared refusal puts its second value
        // there instead.
        put16(a, 4, uint16_t(process));
        if (tcp) {
            // The service connection carries the terminal stream from now on.
            const int fd = tcp->fd;
            tcp->fd = -1;
            // The closure keeps the number and looks the session up again, as it may have been
            // stopped by then.
            after = [this, process, fd, cipher = tcp->cipher] {
                if (Session *s = find(process))
                    attach(*s, fd, cipher);
            };
        } else {
            uint16_t port = 0;
            const int fd = boundEmulationSocket(port);
            // The socket is bound before the reply returns, so the reply can name its port;
            // connecting back waits for after.
            put16(a, 2, port);
            after = [this, process, peer, clientPort, fd] { connectBack(process, peer, clientPort, fd); };
        }
        return a;
    }
    case cCONNECT: {
        const int16_t process = int16_t(get16(q, 0));
        const uint16_t clientPort = get16(q, 2);
        a.resize(10);
        Session *s = find(process);
        // Checked before a socket is made, so a refusal leaves none open.
        if (!s || s->attached) {
            put16(a, 0, 3);
            return a;
        }
        uint16_t port = 0;
        const int fd = boundEmulationSocket(port);
        put16(a, 2, port);
        after = [this, process, peer, clientPort, fd] { connectBack(process, peer, clientPort, fd); };
        return a;
    }
    case cRECONNECT: {
        const int16_t process = int16_t(get16(q, 0));
        a.resize(57);
        Session *s = find(process);
        // Reconnecting works over the service connection alone, since that connection becomes the
        // terminal stream.
        if (!s || s->attached || !tcp) {
            put16(a, 0, 3);
            return a;
        }
        putText(a, 8, "ORVEX 5.08");
        putText(a, 40, "SN-42");
        a[56] = '3';
        const int fd = tcp->fd;
        tcp->fd = -1;
        after = [this, process, fd, cipher = tcp->cipher] {
            if (Session *found = find(process))
                attach(*found, fd, cipher);
        };
        return a;
    }
    case cSTOP: {
        // The process number is at offset 2 here, not at 0 as in connect and reconnect.
        const int16_t process = int16_t(get16(q, 2));
        a.resize(4);
        if (!find(process)) {
            put16(a, 0, 76); // no such session
            return a;
        }
        // The session stays listed until after runs. One without an emulation connection is just
        // erased.
        after = [this, process] {
            if (auto it = m_emulation.find(process); it != m_emulation.end()) {
                ::shutdown(it->second.fd, SHUT_RDWR);
                ::close(it->second.fd);
                m_emulation.erase(it);
            }
            m_sessions.erase(process);
        };
        return a;
    }
    case cSTART_DWM:
        a.resize(4);
        put16(a, 0, uint16_t(m_options.dwmAnswer));
        put16(a, 2, m_options.dwmPort);
        // A non-zero answer leaves the connection with the link, for further requests.
        if (m_options.dwmAnswer == 0 && tcp) {
            const int fd = tcp->fd;
            tcp->fd = -1;
            // The connection now carries DWM packets only, and the host speaks first never:
            // it waits for the work station's answers and event notices.
            after = [this, fd] { m_dwm.push_back(fd); };
        }
        return a;
    case cENCRYPT:
        return answerEncrypt(q, tcp);
    default: {
        if (!m_options.files)
            return {}; // LIGHT and the rest go unanswered
        HostFileStore::Reply r = m_options.files->answer(command, q);
        if (tcp && command == 503) {
            // The work station stopped a stream: the host ends the connection.
            after = [tcp] {
                ::close(tcp->fd);
                tcp->fd = -1;
            };
        }
        if (r.handled && tcp && tcp->cipher)
            ++m_encryptedFileRequests;
        // This closure holds the link's pointer, not a copied descriptor, so the link must outlive
        // it. It replaces an after set above.
        if (tcp && r.stream)
            after = [this, tcp, stream = r.stream] { streamOut(*tcp, stream); };
        if (tcp && r.rawSink && r.answer) {
            tcp->rawLeft = r.rawExpected;
            tcp->rawTaken = 0;
            // The reply moves into the link, which needs its sink for the raw bytes to come. The
            // answer is therefore read from there, as r has been moved from.
            tcp->raw = std::move(r);
            return *tcp->raw.answer;
        }
        return r.answer.value_or(std::vector<uint8_t>{});
    }
    }
}

} // namespace sessiontest
