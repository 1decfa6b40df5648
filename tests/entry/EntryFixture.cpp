/*
 * Builds and clears the surroundings of the entry tests. Dialogs are scripted before the base
 * fixture sets up its data, and build fills the database before it opens the main window on it. A
 * modal window blocks the code that opens it, so its answer has to be registered beforehand as a
 * timer that acts while the window is open.
 */
#include "EntryFixture.h"
#include "ModalAnswer.h"

#include "app/u_Main.h"
#include "data/u_dm.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

void EntryTest::SetUp() {
    QStandardPaths::setTestModeEnabled(true);
    Dialogs::startScript();
    ScoringTest::SetUp();
}

void EntryTest::TearDown() {
    // A timer that is already gone has left a null pointer here, and deleting null does nothing.
    for (const QPointer<QTimer>& watcher : m_watchers) delete watcher.data();
    if (m_main)
        m_main->hide();
    m_main.reset();
    Dialogs::stopScript();
}

void EntryTest::build(int judges, int count, int rounds, int anzRitter) {
    event = addEvent(QStringLiteral("Summe"), anzRitter);
    group = addGroup(event, judges, rounds);
    // Start numbers begin at 1 and the vector at 0, so dancers[1] is the dancer with number 2.
    for (int nr = 1; nr <= count; ++nr) dancers.push_back(addParticipant(group, nr));
    selectEvent(event);
    m_main = std::make_unique<Tfrm_Main>(dm());
    m_main->procOpenEvent();
}

ReportRunner& EntryTest::report() {
    return m_main->reportRunner();
}

void EntryTest::lockEvent() {
    exec(QStringLiteral("update Veranstaltung set Locked=True where id=%1").arg(event));
    selectEvent(event);
}

void EntryTest::onNextModal(std::function<void(QWidget*)> answer) {
    m_watchers.push_back(watch(std::move(answer)));
}

bool EntryTest::opensWindow(const std::function<void()>& action) {
    bool opened = false;
    QTimer* watcher = watch([&opened](QWidget* w) {
        opened = true;
        w->close();
    });
    action();
    QTest::qWait(50);
    // The callback holds a reference to the local flag, so the timer must be gone before this
    // function returns.
    delete watcher;
    return opened;
}

QTimer* EntryTest::watch(std::function<void(QWidget*)> answer) {
    return answerNextModal(std::move(answer));
}

void EntryTest::typeMark(QWidget* window, const QString& text) {
    // The widget is looked up once, so Enter goes to the same widget that received the text.
    QWidget* focus = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClicks(focus, text);
    QTest::keyClick(focus, Qt::Key_Return);
}

QString EntryTest::marksOf(int judge, int round) {
    return column(
        QStringLiteral("select t.Nr || ':' || printf('%.1f', w.Wertung) as x from Wertung w, Teilnehmer t "
                       "where w.Teilnehmer_id=t.id and w.Richter_id=%1 and w.Durchgang=%2 order by t.Nr")
            .arg(judge)
            .arg(round));
}

QString EntryTest::places() {
    return column(
        QStringLiteral("select Nr || ':' || Platz as x from Teilnehmer where Gruppe_id=%1 order by Nr")
            .arg(group));
}
