// A thread-local slot is the per-thread list: lookup needs no lock, and the context is
// destroyed on its own thread when that thread ends, as the logout at thread end requires.
#include "dbclient/ClientList.h"

namespace qdb {
namespace {

thread_local std::unique_ptr<CClientData> t_client;

} // namespace

CClientData *currentClient() { return t_client.get(); }

void AddClient(std::unique_ptr<CClientData> client)
{
    t_client.reset();
    t_client = std::move(client);
}

} // namespace qdb
