/*
 * Drives the window that switches the live results on and off, and checks what follows from it:
 * the running service, the stored settings, the messages, the saved pages and the code on the
 * scoreboard. The tests set the window's fields by object name and call its methods directly,
 * while scripted dialogs supply answers and record what was said. The server of the base fixture
 * runs alongside on a port of its own, which one test uses as the port already taken.
 */
#include "LiveFixture.h"
#include "app/LiveResultsWindow.h"
#include "data/u_dm.h"
#include "live/LiveResults.h"
#include "live/QrSheet.h"
#include "platform/desktop/IniFile.h"
#include "scoreboard/u_TurnierDisplay.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

// The system picks the port, and the probe gives it up on return. It is free at that moment but
// not reserved, so it should be used soon.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

// Adds to the served event what the window needs: the event table open and standing on the
// fixture's event, and scripted dialogs. The refresh is needed because the event was written past
// this table, which may have been open before. The script ends before the base fixture is taken
// down.
class LiveWindowTest : public LiveFixture {
  protected:
    void SetUp() override {
        LiveFixture::SetUp();
        if (!dm().tbl_Veranstaltung.isOpen())
            dm().tbl_Veranstaltung.open();
        dm().tbl_Veranstaltung.refresh();
        ASSERT_TRUE(dm().tbl_Veranstaltung.locate({QStringLiteral("id")}, {eventId}));
        Dialogs::startScript();
    }
    void TearDown() override {
        Dialogs::stopScript();
        LiveFixture::TearDown();
    }
};

TEST_F(LiveWindowTest, SwitchedOnItShowsTheAddressAndItsCodeAndKeepsTheSettings) {
    LiveResults live(dm());
    EXPECT_FALSE(live.isRunning());
    LiveResultsWindow window(dm(), live);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lbl_Adresse"))->text(),
              QStringLiteral("Die Live-Ergebnisse sind ausgeschaltet."));
    EXPECT_EQ(window.findChild<QSpinBox*>(QStringLiteral("edt_Port"))->value(), 8080);

    // A port of its own is needed, since the default might be in use on the machine that runs the
    // tests.
    const quint16 port = freePort();
    window.findChild<QCheckBox*>(QStringLiteral("cbx_Aktiv"))->setChecked(true);
    window.findChild<QSpinBox*>(QStringLiteral("edt_Port"))->setValue(port);
    window.procApply();
    // On failure the recorded messages tell why the service did not start.
    ASSERT_TRUE(live.isRunning()) << Dialogs::texts().join('\n').toStdString();
    const QString url = window.findChild<QLabel*>(QStringLiteral("lbl_Adresse"))->text();
    EXPECT_TRUE(url.startsWith(QStringLiteral("http://")) && url.endsWith(QStringLiteral(":%1/").arg(port)))
        << url.toStdString();
    EXPECT_FALSE(window.findChild<QLabel*>(QStringLiteral("img_QrCode"))->pixmap().isNull());

    // The settings are read from the file itself, not from the window, so this shows that they
    // were written.
    const IniFile ini(dm().kwIniPath());
    EXPECT_EQ(ini.readInteger(QStringLiteral("Live-Ergebnisse"), QStringLiteral("Aktiv"), 0), 1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Live-Ergebnisse"), QStringLiteral("Port"), 0), port);

    // The next start offers them again at once.
    LiveResults again(dm());
    EXPECT_FALSE(again.isRunning());  // the port is still taken by the first
    // Switching off has to be remembered too: the third object starts from the stored settings and
    // must stay off.
    live.apply({false, port, {}});
    LiveResults third(dm());
    EXPECT_FALSE(third.isRunning());
}

TEST_F(LiveWindowTest, APortInUseIsToldInGerman) {
    LiveResults live(dm());
    LiveResultsWindow window(dm(), live);
    window.findChild<QCheckBox*>(QStringLiteral("cbx_Aktiv"))->setChecked(true);
    // The fixture's own server is listening on this port, so the start is bound to fail.
    window.findChild<QSpinBox*>(QStringLiteral("edt_Port"))->setValue(server->port());
    window.procApply();
    EXPECT_FALSE(live.isRunning());
    // The failure is told once, and not a second time by the window.
    ASSERT_EQ(Dialogs::records().size(), 1);
    EXPECT_TRUE(Dialogs::texts().value(0).startsWith(QStringLiteral("Die Live-Ergebnisse können auf")));
}

TEST_F(LiveWindowTest, TheSheetToPinUpNamesTheEventAndTheAddress) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("qr.pdf"));
    {
        // The block ends the writer's life, which completes the PDF before pdftotext reads it.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        paintQrSheet(writer, QStringLiteral("Gaupreisplatteln 2026"),
                     QStringLiteral("http://192.168.1.20:8080/"));
    }
    QProcess text;
    // The dash makes pdftotext write to its standard output.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("Gaupreisplatteln 2026"))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("http://192.168.1.20:8080/")));
}

TEST_F(LiveWindowTest, SavedPagesOpenFromTheFolderWithNoMissingFile) {
    evaluate();
    LiveResults live(dm());
    LiveResultsWindow window(dm(), live);
    QTemporaryDir folder;
    // The answer has to be queued before the call, as it is taken by the folder dialog that opens
    // inside it.
    Dialogs::setNextAnswer(folder.path());
    window.procSavePages();
    // Entry 0 is the folder dialog itself, so the message is entry 1.
    EXPECT_EQ(Dialogs::texts().value(1).toStdString(), "Die Ergebnisse wurden als Webseiten gespeichert.");

    const QDir dir(folder.path());
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(
        files.join(' ').toStdString(),
        QStringList({QStringLiteral("gesamtergebnis.html"), QStringLiteral("gruppe-%1.html").arg(groupId),
                     QStringLiteral("gruppe-%1.html").arg(emptyGroupId), QStringLiteral("index.html"),
                     QStringLiteral("medaillenspiegel.html"), QStringLiteral("style.css")})
            .join(' ')
            .toStdString());
    // Captures the target between the quotes: href="style.css" gives style.css, which must then
    // exist in the folder. An address on a server would fail this check.
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // Saved pages are opened without a server, so they must not ask for the script.
        EXPECT_FALSE(html.contains(QStringLiteral("live.js"))) << name.toStdString();
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(dir.exists(target)) << name.toStdString() << " links " << target.toStdString();
        }
    }
    Dialogs::setNextAnswer(QString());  // cancelled: nothing is said
    window.procSavePages();
    EXPECT_EQ(Dialogs::records().size(), 3);  // the two folder dialogs and the one message
}

TEST_F(LiveWindowTest, TheScoreboardShowsTheCodeInACornerWhenAsked) {
    LiveResults live(dm());
    Tfrm_TurnierDisplay display(dm());
    display.resize(1280, 720);
    display.show();
    display.FormResize();
    LiveResultsWindow window(dm(), live);
    window.findChild<QCheckBox*>(QStringLiteral("cbx_Aktiv"))->setChecked(true);
    window.findChild<QSpinBox*>(QStringLiteral("edt_Port"))->setValue(freePort());
    window.procApply();
    // The service is running, but the box for the scoreboard is not ticked yet. isVisibleTo asks
    // whether the label would show within the display, whatever the state of the window on the
    // screen.
    EXPECT_EQ(display.findChild<QLabel*>(QStringLiteral("img_QrCode"))->isVisibleTo(&display), false);

    window.findChild<QCheckBox*>(QStringLiteral("cbx_Anzeigetafel"))->setChecked(true);
    window.procApply();
    const QLabel* code = display.findChild<QLabel*>(QStringLiteral("img_QrCode"));
    ASSERT_TRUE(code->isVisibleTo(&display));
    EXPECT_EQ(code->parentWidget(), display.pnl_Start);
    // QRect::right is the last column inside the rectangle, so a label flush with the edge ends at
    // the width less 1.
    EXPECT_EQ(code->geometry().right(), display.pnl_Start->width() - 1);
    EXPECT_EQ(code->geometry().top(), 0);
    // The label should take about a fifth of the height, 720 / 5 = 144, and may fall short by one
    // width of the unscaled code. With a code 33 pixels wide, 111 would be enough.
    EXPECT_GE(code->width(), 720 / 5 - live.scoreboardQrCode().width());
    EXPECT_EQ(IniFile(dm().kwIniPath())
                  .readInteger(QStringLiteral("Live-Ergebnisse"), QStringLiteral("QRCodeAnzeigetafel"), 0),
              1);
}
