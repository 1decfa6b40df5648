/*
 * Prepares what the scoreboard tests need: two offscreen monitors, the program's background
 * pictures, an event with its organiser and club, and a main window opened on it. The constructor
 * fills the database but makes no window, so a test can still write kw.ini or add dancers before
 * it calls start(). frm() may be used only after start(), and display() only once a scoreboard is
 * open. The scoreboard and the settings window are looked up through their classes rather than
 * held here, and the destructor closes them before the main window.
 */
#include "ScoreboardFixture.h"

#include "app/u_Main.h"
#include "data/u_dm.h"
#include "scoreboard/u_TurnierDisplay.h"
#include "scoreboard/u_TurnierDisplaySettings.h"
#include "ui/Dialogs.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QStandardPaths>

namespace {

// Two monitors of different sizes on the offscreen platform. Set before the test program makes
// its application object, so a program run by hand gets them too.
const bool kTwoMonitors = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Another platform, or offscreen with parameters of its own, was chosen on purpose and is left
    // as it is.
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KW_SOURCE_DIR "/tests/fixtures/two-monitors.json");
    return true;
}();

QByteArray emblem() {
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor(20, 90, 40));
    painter.drawEllipse(10, 10, 100, 100);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace

ScoreboardTest::ScoreboardTest() {
    // Keeps Qt's standard folders apart from the real ones of whoever runs the tests.
    QStandardPaths::setTestModeEnabled(true);
    // As the program sets it at start: German month names.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Started before the data module and stopped last in the destructor, so dialogs raised while
    // opening or closing are covered too.
    Dialogs::startScript();
    for (const char* picture : {"BackWide.jpg", "BackSmall.jpg"})
        QFile::copy(QStringLiteral(KW_SOURCE_DIR "/resources/") + QLatin1String(picture),
                    path(QLatin1String(picture)));
    startDataModule();
    m_build = std::make_unique<CompetitionBuilder>(dm().Db);
    organiser = build().club(QStringLiteral("Ruhpolding"), QStringLiteral("GTEV D'Rauschberger Ruhpolding"),
                             emblem());
    club = build().club(QStringLiteral("Inzell"), QStringLiteral("D'Falkenstoana Inzell"));
    event =
        build().event(QStringLiteral("Gaupreisplatteln 2026"), QDate(2026, 6, 14),
                      QStringLiteral("Ruhpolding"), organiser, QStringLiteral("des Chiemgau-Alpenverbandes"));
}

ScoreboardTest::~ScoreboardTest() {
    closeWindows();
    m_main.reset();
    Dialogs::stopScript();
}

void ScoreboardTest::start() {
    // The builder writes to the database directly, so these tables have to read it again before
    // the event can be found.
    for (Table* table :
         {&dm().tbl_Verein, &dm().tbl_VereinVeranstalter, &dm().tbl_Veranstaltung, &dm().tbl_Person})
        table->refresh();
    m_main = std::make_unique<Tfrm_Main>(dm());
    m_main->show();
    // A failed assertion leaves only this method; the calling test goes on.
    ASSERT_TRUE(dm().tbl_Veranstaltung.locate({"id"}, {event}));
    m_main->procOpenEvent();
    ASSERT_TRUE(m_main->eventOpen());
}

Tfrm_TurnierDisplay& ScoreboardTest::display() {
    Tfrm_TurnierDisplay* found = Tfrm_TurnierDisplay::find();
    // A reference cannot be empty, so an exception ends the test here.
    if (!found)
        throw std::runtime_error("no scoreboard");
    return *found;
}

Tfrm_TurnierDisplaySettings* ScoreboardTest::settings() {
    return Tfrm_TurnierDisplaySettings::find();
}

void ScoreboardTest::showGroup(int groupId) {
    dm().tbl_Gruppe.refresh();
    ASSERT_TRUE(dm().tbl_Gruppe.locate({"id"}, {groupId}));
    frm().act_Gruppe->trigger();
}

QLabel* ScoreboardTest::text(const char* name) {
    return display().text(QLatin1String(name));
}

QString ScoreboardTest::board() {
    const auto shown = [this](const char* name) {
        // isHidden() looks at the label's own state, so a text still counts when only the window
        // around it is not showing. With the notice hidden, the result ends in an empty part, as
        // in "1 Huber1 Sepp | 2 Huber2 Sepp | ".
        return text(name)->isHidden() ? QString() : text(name)->text();
    };
    return shown("DBText4") + " | " + shown("DBText3") + " | " + shown("lbl_Ausfall");
}

void ScoreboardTest::closeWindows() {
    for (QWidget* window :
         {static_cast<QWidget*>(Tfrm_TurnierDisplay::find()), static_cast<QWidget*>(settings())})
        if (window) {
            // close() lets the window run its own closing steps but by default only hides it, so
            // it is deleted as well.
            window->close();
            delete window;
        }
}
