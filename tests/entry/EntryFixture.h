#pragma once

#include "ScoringFixture.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class ReportRunner;
class Tfrm_Main;

// A competition ready for score entry: an event with one group, its judges and dancers numbered
// from 1, the main window open on it and every message box scripted.
class EntryTest : public ScoringTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The event (its `AnzRitter` places decided by tie-break) and its group, opened in the main window.
    void build(int judges, int dancers, int rounds = 1, int anzRitter = 3);
    Tfrm_Main& main() { return *m_main; }
    ReportRunner& report();
    void lockEvent();

    // Runs `answer` on the next modal window that opens after this call; a watcher still waiting at
    // the end of the test is dropped.
    void onNextModal(std::function<void(QWidget*)> answer);
    // True when the action opened a modal window (which is closed again).
    bool opensWindow(const std::function<void()>& action);
    // Types the text into the focused widget of the window and presses Enter.
    static void typeMark(QWidget* window, const QString& text);

    int markRows() { return scalar("select count(*) from Wertung").toInt(); }
    // "nr:mark" of the judge's marks in the round, by start number.
    QString marksOf(int judge, int round = 1);
    // "nr:place" of every dancer, by start number.
    QString places();

    int event = 0;
    int group = 0;
    std::vector<int> dancers;

  private:
    QTimer* watch(std::function<void(QWidget*)> answer);
    std::unique_ptr<Tfrm_Main> m_main;
    std::vector<QPointer<QTimer>> m_watchers;
};
