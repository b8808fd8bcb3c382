// The content the client's tests find on a fresh test server: the account "demo"/"secret"
// and the database "SALES" with the tables ITEMS and ORDERS.
#pragma once

#include "QdbTestServer.h"

#include <string>

namespace qdbtest {

inline Database salesDatabase()
{
    Database db;
    Table items;
    items.fields = {{"CODE", 'C', ' ', 6},  {"NAME", 'C', ' ', 20}, {"PRICE", 'C', 'N', 8},
                    {"MEMO", 'C', 'M', 1000}, {"WHEN", 'C', 'D', 8}, {"QTY", 'I', ' ', 2}};
    items.records = {{{"CODE", "A1"}, {"NAME", "Lamp"}, {"PRICE", "12.5"}, {"MEMO", std::string(300, 'm')}},
                     {{"CODE", "B2"}, {"NAME", "Desk"}, {"PRICE", "99"}}};
    db.tables["ITEMS"] = items;
    Table orders;
    orders.fields = {{"ORDNO", 'C', ' ', 10}, {"CODE", 'C', ' ', 6}};
    db.tables["ORDERS"] = orders;
    return db;
}

inline void addSampleContent(QdbTestServer &server)
{
    server.addAccount("demo", "secret");
    server.addDatabase("SALES", salesDatabase());
}

} // namespace qdbtest
