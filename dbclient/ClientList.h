// The contexts of the calling threads: at most one per thread, owned by the library and
// destroyed (logging out first) when its thread ends or a new server is selected.
#pragma once

#include <initializer_list>
#include <memory>

#include "dbclient/CClientData.h"

namespace qdb {

CClientData *currentClient();
// Destroys the calling thread's previous context, if any, and keeps the new one.
void AddClient(std::unique_ptr<CClientData> client);

// The request of an exported function: 2001 without a context, else the context's ret_val.
inline int32_t call(uint16_t command, int32_t funId, std::initializer_list<Arg> args)
{
    CClientData *c = currentClient();
    return c ? c->request(command, funId, args) : QDB_FAILURE;
}

template <class F> int32_t withClient(F &&f)
{
    CClientData *c = currentClient();
    return c ? f(*c) : QDB_FAILURE;
}

} // namespace qdb
