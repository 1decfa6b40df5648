/*
 * Writes a settings file by hand with more recent templates than the list may hold, and checks
 * that reading and adding both stop at thirty.
 */
#include "reports/RecentTemplates.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A "Count" far beyond what a menu shows is read as the most the list holds.
TEST(RecentTemplates, CountFromTheFileIsClampedToWhatTheListHolds) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ykt.Ini"));
    QByteArray content = "[RecentFiles]\nCount=100\n";
    // Forty entries stand behind a count of 100, so the 30 expected below can come neither from
    // the count nor from the entries running out.
    for (int k = 1; k <= 40; ++k)
        content += QByteArray::number(k) + "=/vorlagen/" + QByteArray::number(k) + ".fr3\n";
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const RecentTemplates recent(ini);
    const QStringList entries = recent.entries();
    ASSERT_EQ(entries.size(), 30);
    EXPECT_EQ(entries.last(), QStringLiteral("/vorlagen/30.fr3"));
    // The new path takes the first place and pushes the thirtieth out.
    recent.add(QStringLiteral("/vorlagen/neu.fr3"));
    EXPECT_EQ(recent.entries().first(), QStringLiteral("/vorlagen/neu.fr3"));
    EXPECT_EQ(recent.entries().size(), 30);
}

}  // namespace
