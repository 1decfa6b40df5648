#include "GermanPairs.h"
#include "platform/sql/GermanCollation.h"

#include <gtest/gtest.h>
#include <QString>

namespace {

// How the program compares texts; the database's order of the same pairs is checked on both
// engines in the data tests.
TEST(GermanCollationTest, OrdersAsAGermanReaderDoes) {
    for (const GermanPair& c : kGermanPairs) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        SCOPED_TRACE(c.a + std::string(" / ") + c.b);
        const int compared = compareGerman(a, b);
        EXPECT_EQ((compared > 0) - (compared < 0), c.expected);
        EXPECT_EQ(compareGerman(b, a) > 0, c.expected < 0) << "the other way round";
    }
}

}  // namespace
