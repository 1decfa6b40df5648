/*
 * Looks at the live pages through a real browser: places after an evaluation, updates without a
 * reload, and the layout at phone width. The fixture serves the pages and changes their data with
 * evaluate() and publish(); the tests then read what the browser made of it. A single state is
 * read with dumpDom, while changes on an open page need a Chromium object that is polled until the
 * expected text shows or time runs out.
 */
#include "Chromium.h"
#include "LiveFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The places as the page's DOM holds them, in the order shown.
const QString kPlaces = QStringLiteral(
    "Array.from(document.querySelectorAll('td.platz')).map(function (c) { return c.textContent; "
    "}).join(',')");

// What reaches past the right edge of the screen: the document, or any element, by its tag.
const QString kTooWide = QStringLiteral(
    "(function () { var w = window.innerWidth, out = [];"
    " if (document.documentElement.scrollWidth > w) out.push('document ' + "
    "document.documentElement.scrollWidth);"
    " document.querySelectorAll('body *').forEach(function (e) {"
    "  if (e.getBoundingClientRect().right > w + 0.5) out.push(e.tagName + ' ' + "
    "e.getBoundingClientRect().right); });"
    " return out.join('; '); })()");

// Keeps the screenshots beside the build for a person to look at.
void keep(const QByteArray& png, const QString& name) {
    // Relative to the working directory. A file that cannot be written is skipped, as no test
    // reads it back.
    QDir().mkpath(QStringLiteral("screenshots"));
    QFile file(QStringLiteral("screenshots/") + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(png);
}

}  // namespace

TEST_F(LiveFixture, ChromiumReadsThePlacesOfAnEvaluatedGroupFromItsDom) {
    const QString before = Chromium::dumpDom(url(QStringLiteral("gruppe-%1.html").arg(groupId)));
    // An empty dump would pass the next check without proving anything, so some known text must be
    // there first.
    ASSERT_TRUE(before.contains(QStringLiteral("Startreihenfolge"))) << "chromium shows nothing";
    EXPECT_FALSE(before.contains(QStringLiteral("class=\"m platz\"")));

    evaluate();
    const QString dom = Chromium::dumpDom(url(QStringLiteral("gruppe-%1.html").arg(groupId)));
    // Captures the place, the number in the next cell and the name up to the next tag. A row with
    // place 1 and Toni Maier becomes "1 Toni Maier"; the number is not compared.
    static const QRegularExpression row(
        QStringLiteral("<td class=\"m platz\">(\\d+)\\.</td><td class=\"m\">(\\d+)</td><td>([^<]*)<"));
    QStringList places;
    for (auto it = row.globalMatch(dom); it.hasNext();) {
        const auto match = it.next();
        places << match.captured(1) + ' ' + match.captured(3);
    }
    EXPECT_EQ(places.join(QStringLiteral(", ")).toStdString(), "1 Toni Maier, 2 Sepp Huber, 3 Hias Öttl");
}

TEST_F(LiveFixture, TheOpenGroupPageFollowsAnEvaluationWithoutAReload) {
    publish(groupId, 1, 2);
    Chromium browser(url(QStringLiteral("gruppe-%1.html").arg(groupId)));
    ASSERT_TRUE(browser.isReady()) << browser.failure().toStdString();
    EXPECT_EQ(browser.evaluate(kPlaces).toString(), QString());
    // textContent joins the cell's parts without blanks, hence the name, the mark and the club run
    // together.
    EXPECT_EQ(
        browser.evaluate(QStringLiteral("document.querySelector('tr.buehne td:nth-child(2)').textContent"))
            .toString()
            .toStdString(),
        "Sepp Huberauf der BühneGTEV Ruhpolding");
    // A mark on the window object lives only as long as the page is not loaded again.
    browser.evaluate(QStringLiteral("window.notReloaded = true"));

    evaluate();
    // The page has two seconds to follow by itself. The loop stops at the first match, and the
    // check after it prints the last state seen if none came.
    QDeadlineTimer deadline(2000);
    QString places;
    while (places != QStringLiteral("1.,2.,3.") && !deadline.hasExpired()) {
        QTest::qWait(50);
        places = browser.evaluate(kPlaces).toString();
    }
    EXPECT_EQ(places.toStdString(), "1.,2.,3.");
    EXPECT_TRUE(browser.evaluate(QStringLiteral("window.notReloaded === true")).toBool());

    // A step of the scoreboard moves the mark on stage, too.
    publish(groupId, 2, 3);
    deadline.setRemainingTime(2000);
    QString onStage;
    while (onStage != QStringLiteral("2") && !deadline.hasExpired()) {
        QTest::qWait(50);
        // With no row marked, the empty object stands in for the missing cell, so the script gives
        // an empty text instead of an error.
        onStage =
            browser
                .evaluate(QStringLiteral("(document.querySelector('tr.buehne td') || {}).textContent || ''"))
                .toString();
    }
    EXPECT_EQ(onStage.toStdString(), "2");
}

TEST_F(LiveFixture, AtPhoneSizeNothingIsWiderThanTheScreen) {
    evaluate();
    publish(groupId, 2, 3);
    Chromium browser(url(QStringLiteral("index.html")));
    ASSERT_TRUE(browser.isReady()) << browser.failure().toStdString();
    for (const QString& page :
         {QStringLiteral("index.html"), QStringLiteral("gruppe-%1.html").arg(groupId),
          QStringLiteral("gesamtergebnis.html"), QStringLiteral("medaillenspiegel.html")}) {
        browser.open(url(page));
        // A phone browser may lay a page out wider than its screen and report that width. kTooWide
        // measures against innerWidth, so it means something only if that is 390.
        EXPECT_EQ(browser.evaluate(QStringLiteral("window.innerWidth")).toInt(), 390);
        // Half a pixel is allowed for rounding: a right edge at 390.4 passes, one at 390.6 is
        // listed with its tag.
        EXPECT_EQ(browser.evaluate(kTooWide).toString().toStdString(), "") << page.toStdString();
        const QByteArray png = browser.screenshot();
        EXPECT_TRUE(png.startsWith("\x89PNG")) << page.toStdString();
        // gruppe-7.html gives gruppe-7-390x844.png.
        keep(png, page.section('.', 0, 0) + QStringLiteral("-390x844.png"));
    }
}
