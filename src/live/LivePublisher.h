#pragma once

#include <QObject>
#include <QTimer>

class LiveState;
class Tdm;

// Tells the live pages, several times a second, which event the main window has open and where the
// scoreboard stands. It only reads the data module's open cursors; it sends no statement.
class LivePublisher : public QObject {
  public:
    LivePublisher(Tdm& dm, LiveState& state, QObject* parent = nullptr);
    void publishNow();

  private:
    Tdm& m_dm;
    LiveState& m_state;
    QTimer m_timer;
};
