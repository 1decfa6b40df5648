#include "SqlFixture.h"
#include "platform/sql/GermanCollation.h"
#include "platform/sql/Statement.h"

#include <gtest/gtest.h>

namespace {

using GermanCollationTest = SqlTest;

// The order a German reader expects, the same for texts the program compares and for texts the
// database sorts: letters first without case and accents, "ß" as "ss"; then no accent before an
// accent; then lower case before upper case.
TEST_F(GermanCollationTest, OrdersAsAGermanReaderDoes) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Huber", "Huber", 0},
        {"huber", "Huber", -1},
        {"Adler", "Ähm", -1},
        {"Ähm", "Bauer", -1},
        {"Ahm", "Ähm", -1},
        {"Öttl", "Ottl", 1},
        {"Öttl", "Zeller", -1},
        {"Neu", "Neuer", -1},
        {"Strauss", "Strauß", -1},
        {"Straub", "Strauß", -1},
        {"Strauß", "Strausz", -1},
        {"Mueller", "Müller", -1},
        {"Müller", "Muller", 1},
        {"Müller", "Mullerin", -1},
        {"GTEV Höhe", "GTEV hohe", 1},
        {"", "A", -1},
        {"Zoë", "Zoe", 1},
        {"Łukasz", "Lukas", 1},
    };
    Statement less(db, QStringLiteral("select ?1 < ?2 collate german, ?1 = ?2 collate german"));
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        SCOPED_TRACE(c.a + std::string(" / ") + c.b);
        const int compared = compareGerman(a, b);
        EXPECT_EQ((compared > 0) - (compared < 0), c.expected);
        EXPECT_EQ(compareGerman(b, a) > 0, c.expected < 0) << "the other way round";
        less.reset();
        less.bind(1, a);
        less.bind(2, b);
        ASSERT_TRUE(less.step());
        EXPECT_EQ(less.value(0).toInt(), c.expected < 0 ? 1 : 0) << "in the database";
        EXPECT_EQ(less.value(1).toInt(), c.expected == 0 ? 1 : 0) << "in the database";
    }
}

}  // namespace
