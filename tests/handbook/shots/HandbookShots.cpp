// Photographs the windows the handbook shows, on a demonstration event in a program folder of its
// own, into the staged handbook's picture folder. Exits with 1 when a window does not open.
//
//   handbook_shots <staged program folder>

#include "HandbookShots.h"

#include "app/Program.h"
#include "platform/sql/SqlError.h"
#include "scoring/DemoEvent.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Themes.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <functional>

namespace {

QTextStream err(stderr);

// Stops at the first failure and leaves what was copied so far. QFile::copy() does not overwrite,
// so the target should be an empty folder, as the temporary one in main() is.
bool copyFolder(const QDir& from, const QDir& to) {
    if (!QDir().mkpath(to.path()))
        return false;
    for (const QFileInfo& entry : from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const bool copied = entry.isDir()
                                ? copyFolder(QDir(entry.filePath()), QDir(to.filePath(entry.fileName())))
                                : QFile::copy(entry.filePath(), to.filePath(entry.fileName()));
        if (!copied)
            return false;
    }
    return true;
}

// The window of that object name, or of that class for the report preview, which has no name.
QWidget* visibleWindow(const QString& name) {
    // The list also holds hidden windows, and a window that was closed may still be in it, hence
    // the test for visibility.
    for (QWidget* w : QApplication::topLevelWidgets())
        if ((w->objectName() == name || w->inherits(name.toLatin1())) && w->isVisible())
            return w;
    return nullptr;
}

// Keeps a reference to the main window, which has to outlive it. Failures are collected in one
// flag rather than thrown, so a single run tries all pictures and reports every problem.
class Photographer {
  public:
    Photographer(Tfrm_Main& main, const QDir& pictures) : m_main(main), m_pictures(pictures) {}

    // Saves the main window as it stands.
    void main(const QString& file) { save(m_main, file); }

    // Runs `open`, which shows the window `name` modally; photographs it once it is shown and closes it.
    void window(const QString& file, const QString& name, const std::function<void()>& open) {
        // open() does not return while a modal window is up, so the picture is taken from a timer
        // that fires inside that window's own event loop, every 50 ms for up to 10 seconds. The
        // lambda refers to these locals, so this method may not return while the timer is active.
        bool taken = false;
        const QDeadlineTimer deadline(10000);
        QPointer<QTimer> poll = new QTimer(&m_main);
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
            QWidget* window = visibleWindow(name);
            if (!window && !deadline.hasExpired())
                return;
            // Stopped before processEvents(), which could otherwise fire the timer again and
            // photograph the window twice.
            poll->stop();
            if (window) {
                QApplication::processEvents();
                taken = save(*window, file);
                // Closing the window ends its modal loop, which lets open() return.
                window->close();
            }
            // The timer is running this very slot, so it is deleted later instead of at once. The
            // QPointer becomes null when that happens, which the waiting loop below checks before
            // using it.
            poll->deleteLater();
        });
        poll->start(50);
        try {
            open();
        } catch (const SqlError& e) {
            err << name << ": " << e.text() << Qt::endl;
        }
        // A window that is not modal is still open here: wait for the photograph.
        while (poll && poll->isActive()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!taken) {
            err << "Das Fenster " << name << " für " << file << " hat sich nicht geöffnet." << Qt::endl;
            m_failed = true;
        }
    }

    bool failed() const { return m_failed; }

  private:
    bool save(QWidget& window, const QString& file) {
        // Lets pending layout and paint events run first, so that the picture shows the finished
        // window.
        QApplication::processEvents();
        if (window.grab().save(m_pictures.filePath(file)))
            return true;
        err << "Das Bild " << m_pictures.filePath(file) << " kann nicht gespeichert werden." << Qt::endl;
        m_failed = true;
        return false;
    }

    Tfrm_Main& m_main;
    QDir m_pictures;
    bool m_failed = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    Application app(argc, argv);
    Application::setOrganizationName(QStringLiteral("Oxlund"));
    Application::setApplicationName(QStringLiteral("KranzlwettEx"));
    QStandardPaths::setTestModeEnabled(true);  // the user's own window placements stay untouched
    Application::loadGermanTranslations();
    Themes::apply(QStringLiteral("Amakrits"));
    // A wrong call ends with 2, so a build step can tell it from the 1 of a failed run.
    if (argc != 2) {
        err << "Aufruf: handbook_shots <Programmordner>" << Qt::endl;
        return 2;
    }
    const QDir stage(QString::fromLocal8Bit(argv[1]));
    const QDir pictures(stage.filePath(handbookPictureFolder()));
    // Declared before the program, so it is destroyed after it: the folder is removed once the
    // program no longer uses it.
    QTemporaryDir folder;
    // The steps run from left to right and stop at the first that fails. The event is created in
    // the copy, so the staged folder gains nothing but pictures.
    if (!folder.isValid() || !QDir().mkpath(pictures.path()) ||
        !QFile::copy(stage.filePath(QStringLiteral("GenerateDb.sql")),
                     QDir(folder.path()).filePath(QStringLiteral("GenerateDb.sql"))) ||
        !copyFolder(QDir(stage.filePath(QStringLiteral("Report"))), QDir(folder.path()).filePath("Report"))) {
        err << "Der Programmordner " << stage.path() << " ist unvollständig." << Qt::endl;
        return 1;
    }
    // Boxes that would wait for an answer are answered by the script; none is expected.
    Dialogs::startScript();

    Program program(folder.path());
    Tfrm_Main& frm = program.frm_Main;
    frm.resize(1116, 788);
    frm.show();
    const int demo = DemoEvent(program.dm).create();
    // The event was written behind the table's back, so the table is reloaded before the new id
    // can be found. locate() then makes it the current event for the windows that follow.
    program.dm.tbl_Veranstaltung.refresh();
    program.dm.tbl_Veranstaltung.locate({QStringLiteral("id")}, {demo});

    Photographer shots(frm, pictures);
    shots.main(QStringLiteral("hauptfenster.png"));
    shots.window(QStringLiteral("veranstaltung.png"), QStringLiteral("frm_Veranstaltung"),
                 [&] { frm.procEditEvent(); });
    frm.procOpenEvent();
    // Puts the table on the event's first group before the group windows are opened.
    program.dm.tbl_Gruppe.first();
    shots.main(QStringLiteral("teilnehmer.png"));
    shots.window(QStringLiteral("gruppe.png"), QStringLiteral("frm_Gruppe"), [&] { frm.procEditGroup(); });
    shots.window(QStringLiteral("nummern.png"), QStringLiteral("frm_Nummern"),
                 [&] { frm.procStartNumbers(); });
    shots.window(QStringLiteral("wertungen.png"), QStringLiteral("frm_WertungGruppe"),
                 [&] { frm.procScoreEntry(); });
    shots.window(QStringLiteral("rittern.png"), QStringLiteral("frm_RitternGruppe"),
                 [&] { frm.procTieBreak(); });
    shots.window(QStringLiteral("bewertungslisten.png"), QStringLiteral("frm_RichterListendruck"),
                 [&] { frm.findChild<QAbstractButton*>(QStringLiteral("sbtn_JudgesLists"))->click(); });
    shots.window(QStringLiteral("ergebnisliste.png"), QStringLiteral("ReportPreview"),
                 [&] { frm.findChild<QAbstractButton*>(QStringLiteral("sbtn_GroupResult"))->click(); });
    // Messages are printed as a hint for whoever reads the log; they do not change the exit code.
    for (const QString& text : Dialogs::texts()) err << "Meldung: " << text << Qt::endl;
    frm.hide();
    bool complete = !shots.failed();
    // Compares the folder with the list the handbook tests use, so a picture that is listed but
    // not taken above is noticed. A file left from an earlier run also counts as present.
    for (const QString& picture : handbookPictures()) {
        if (!pictures.exists(picture)) {
            err << "Das Bild " << picture << " fehlt." << Qt::endl;
            complete = false;
        }
    }
    return complete ? 0 : 1;
}
