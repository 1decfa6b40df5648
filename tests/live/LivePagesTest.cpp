/*
 * Fetches the pages from the live server, writes them to a temporary folder and has a Python
 * process parse them strictly. The evaluation and the scoreboard step come first, so that the
 * pages are checked with places and a running group in them, and the empty group's page with
 * neither.
 */
#include "LiveFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Debian's own Python, which holds html5lib. Parses every file given with it in its strict mode; prints each
// file's first error.
const char* const kParse = R"(import sys, html5lib
bad = 0
for name in sys.argv[1:]:
    try:
        html5lib.HTMLParser(strict=True).parse(open(name, 'rb'))
    except Exception as error:
        bad += 1
        print(name, error)
sys.exit(1 if bad else 0)
)";

}  // namespace

TEST_F(LiveFixture, EveryPagePassesAnHtml5Parser) {
    evaluate();
    publish(groupId, 2, 3);
    QTemporaryDir dir;
    QStringList files;
    for (const QString& page :
         {QStringLiteral("index.html"), QStringLiteral("gruppe-%1.html").arg(groupId),
          QStringLiteral("gruppe-%1.html").arg(emptyGroupId), QStringLiteral("gesamtergebnis.html"),
          QStringLiteral("medaillenspiegel.html")}) {
        const Response response = get(QLatin1Char('/') + page);
        ASSERT_EQ(response.status, 200) << page.toStdString();
        QFile file(QDir(dir.path()).filePath(page));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(response.body);
        // The file is closed at the end of each round, so its content is on disk before Python
        // starts.
        files << file.fileName();
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(kParse)} + files);
    // This also fails when Python could not be started.
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardOutput().toStdString()
                                    << python.readAllStandardError().toStdString();
}
