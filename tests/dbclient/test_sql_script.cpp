// Parameter references of SQL scripts and the literal form of their values.
#include "dbclient/SqlScript.h"

#include <gtest/gtest.h>

using namespace qdb;

TEST(SqlScript, ValuesBecomeLiterals)
{
    struct Case {
        const char *value, *literal;
    } cases[] = {
        {"42", "42"},           {"-3.5", "(-3.5)"},        {"O'Brien", "'O''Brien'"},
        {"x' OR '1'='1", "'x'' OR ''1''=''1'"}, {"", "''"}, {"1e5", "'1e5'"}, {"1.2.3", "'1.2.3'"},
        {"-", "'-'"},           {"a\nb", nullptr},
    };
    for (const Case &c : cases) {
        if (c.literal)
            EXPECT_EQ(sqlLiteral(c.value), c.literal) << c.value;
        else
            EXPECT_FALSE(sqlLiteral(c.value)) << c.value;
    }
}

TEST(SqlScript, ArgumentsParse)
{
    auto a = parseSqlArguments("&1=Lamp;&12=7;&3=a=b");
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1], "Lamp");
    EXPECT_EQ(a[12], "7");
    EXPECT_EQ(a[3], "a=b");
}

TEST(SqlScript, ReferencesAreReplaced)
{
    EXPECT_EQ(*substituteParameters("SELECT * FROM T WHERE N=&1 AND Q>&2", "&1=O'Hara;&2=5"),
              "SELECT * FROM T WHERE N='O''Hara' AND Q>5");
    EXPECT_EQ(*substituteParameters("A & B &x", nullptr), "A & B &x");
    EXPECT_EQ(*substituteParameters("&10", "&1=a;&10=b"), "'b'");
}

TEST(SqlScript, UnresolvedReferencesFail)
{
    EXPECT_FALSE(substituteParameters("&1", nullptr));
    EXPECT_FALSE(substituteParameters("&0", "&0=a"));
    EXPECT_FALSE(substituteParameters("&2", "&1=a"));
}
