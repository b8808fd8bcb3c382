// Parameter references of SQL scripts: a value goes where its reference stands and stays what
// that place is.
#include "dbclient/SqlScript.h"

#include <gtest/gtest.h>

using namespace qdb;

TEST(SqlScript, ArgumentsParse)
{
    auto a = parseSqlArguments("&1=Lamp;&12=7; &3=a=b;");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size(), 3u);
    EXPECT_EQ((*a)[1], "Lamp");
    EXPECT_EQ((*a)[12], "7");
    EXPECT_EQ((*a)[3], "a=b");
    EXPECT_EQ(parseSqlArguments(""), (std::map<int, std::string>{}));
    // Text that is no entry: a value cut at its ";", or no entry at all.
    for (const char *refused : {"&1=a;b", "&1=x;&2=y;z", "name=a", "&=a", "&1", "x&1=a"})
        EXPECT_FALSE(parseSqlArguments(refused)) << refused;
}

TEST(SqlScript, ValuesFitTheirPlace)
{
    struct Case {
        const char *script, *arguments;
        const char *result; // null: refused
    } cases[] = {
        // Scripts written for plain substitution give the same bytes.
        {"SELECT * FROM T WHERE NAME = '&1'", "&1=Lamp", "SELECT * FROM T WHERE NAME = 'Lamp'"},
        {"SELECT * FROM &1 WHERE ID=&2", "&1=STOCK;&2=7", "SELECT * FROM STOCK WHERE ID=7"},
        {"SELECT * FROM &1", "&1=SHOP.STOCK_2", "SELECT * FROM SHOP.STOCK_2"},
        {"SELECT '&1&2', '&1-x'", "&1=a;&2=b", "SELECT 'ab', 'a-x'"},
        {"SELECT \"&1\" FROM T", "&1=Unit Price", "SELECT \"Unit Price\" FROM T"},
        {"SELECT 1 -- for &1\nFROM T", "&1=Lamp", "SELECT 1 -- for Lamp\nFROM T"},
        {"SELECT 1 /* &1 */ FROM T", "&1=a b", "SELECT 1 /* a b */ FROM T"},
        {"WHERE ID=&1 AND Q>&2", "&1=-5;&2=3.5", "WHERE ID=-5 AND Q>3.5"},
        {"WHERE N='&1'", "&1=", "WHERE N=''"},
        {"SELECT 'a&b', 'x&', &1", "&1=1", "SELECT 'a&b', 'x&', 1"},
        {"A & B &x", nullptr, "A & B &x"},
        {"&10", "&1=a;&10=b", "b"},
        // Inside quotes the value's own quotes are doubled: it stays one string or name.
        {"WHERE N='&1'", "&1=O'Hara", "WHERE N='O''Hara'"},
        {"WHERE N='&1'", "&1=x' OR '1'='1", "WHERE N='x'' OR ''1''=''1'"},
        {"WHERE N='&1'", "&1=a\nb", "WHERE N='a\nb'"},
        {"SELECT \"&1\"", "&1=a\" FROM U --", "SELECT \"a\"\" FROM U --\""},
        // A caller of plain substitution doubled the quotes: both give the string O'Brien.
        {"WHERE N='&1'", "&1=O'Brien", "WHERE N='O''Brien'"},
        {"WHERE N='&1'", "&1=O''Brien", "WHERE N='O''Brien'"},
        {"WHERE N='&1'", "&1=O''''Brien", "WHERE N='O''''Brien'"},
        {"WHERE N='&1'", "&1=a'''", "WHERE N='a'''''''"},
        {"WHERE N='&1'", "&1=O'Brien;&2=x", "WHERE N='O''Brien'"},
        {"WHERE N='&1'", "&1=Smith; Jones", nullptr},
        {"WHERE ID IN (&1)", "&1=1,2,3", "WHERE ID IN (1,2,3)"},
        {"WHERE N IN (&1)", "&1='a', 'b''c'", "WHERE N IN ('a', 'b''c')"},
        {"WHERE ID IN (&1)", "&1=1,2 OR 1=1", nullptr},
        {"WHERE N IN (&1)", "&1=a,b", nullptr},
        {"WHERE N=N-&1", "&1=1,2", nullptr},
        {"WHERE D = &1", "&1='2024-05-31'", "WHERE D = '2024-05-31'"},
        {"WHERE D = &1", "&1=2024-05-31", nullptr},
        {"SELECT * FROM T ORDER BY &1", "&1=NAME", "SELECT * FROM T ORDER BY NAME"},
        {"SELECT * FROM T ORDER BY &1", "&1=2", "SELECT * FROM T ORDER BY 2"},
        {"SELECT * FROM T ORDER BY &1", "&1=NAME DESC", nullptr},
        {"SELECT * FROM T ORDER BY &1", "&1=NAME; DROP TABLE T", nullptr},
        // Outside quotes a value is one token.
        {"WHERE N=&1", "&1='O''Hara'", "WHERE N='O''Hara'"},
        {"SELECT * FROM \"&1\" WHERE N=&2", "&1=T;&2=\"T\".N", nullptr},
        {"UPDATE A SET B=B-&1", "&1=-100", "UPDATE A SET B=B-(-100)"},
        {"WHERE N=&1", "&1=x' OR '1'='1", nullptr},
        {"WHERE N=&1", "&1='x' OR '1'='1'", nullptr},
        {"SELECT * FROM &1", "&1=T WHERE 1=1", nullptr},
        {"SELECT * FROM &1", "&1=T--", nullptr},
        {"SELECT &1", "&1=a\nDELETE FROM T", nullptr},
        {"SELECT &1", "&1=1e5", "SELECT 1e5"},
        {"SELECT &1", "&1=*", nullptr},
        // A comment keeps its end.
        {"-- &1\nSELECT 1", "&1=a\nDELETE FROM T", nullptr},
        {"-- &1\nSELECT 1", "&1=a\rb", nullptr},
        {"/* &1 */ SELECT 1", "&1=x */ DELETE FROM T /*", nullptr},
        {"/* &1/ */ SELECT 1", "&1=a*", nullptr},
        {"/*&1 */ SELECT 1", "&1=/x", nullptr},
        // References that cannot be resolved.
        {"&1", nullptr, nullptr},
        {"&0", "&0=a", nullptr},
        {"&2", "&1=a", nullptr},
        {"'&2'", "&1=a", nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<std::string> out = substituteParameters(c.script, c.arguments);
        if (c.result)
            EXPECT_EQ(out, c.result) << c.script << " with " << (c.arguments ? c.arguments : "nothing");
        else
            EXPECT_FALSE(out) << c.script << " with " << (c.arguments ? c.arguments : "nothing") << " gave " << *out;
    }
}
