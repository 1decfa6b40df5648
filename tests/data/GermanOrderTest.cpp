/*
 * Runs the pairs of kGermanPairs through the german collation of the database and compares the
 * outcome, -1, 0 or 1, with the order expected of each pair.
 */
#include "GermanPairs.h"
#include "ProgramFolderFixture.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"

#include <gtest/gtest.h>

namespace {

class GermanOrderTest : public ProgramFolderTest {
  protected:
    GermanOrderTest() { startDataModule(); }
};

// The database sorts and compares names as the program does, whichever engine holds them.
TEST_F(GermanOrderTest, DatabaseOrdersThePairsAsTheProgramDoes) {
    Statement compare(dm().Db, QStringLiteral("select case when ?1 < ?2 collate german then -1 "
                                              "when ?1 = ?2 collate german then 0 else 1 end"));
    for (const GermanPair& c : kGermanPairs) {
        SCOPED_TRACE(c.a + std::string(" / ") + c.b);
        // One prepared statement serves the whole list, so it is reset before new values are
        // bound.
        compare.reset();
        compare.bind(1, QString::fromUtf8(c.a));
        compare.bind(2, QString::fromUtf8(c.b));
        ASSERT_TRUE(compare.step());
        EXPECT_EQ(compare.value(0).toInt(), c.expected);
    }
}

}  // namespace
