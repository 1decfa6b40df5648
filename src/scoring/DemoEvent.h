#pragma once

#include <QVariantList>

class Tdm;

// A small complete event to try the program with: three clubs, five judges, two groups with all
// their marks, and a dance-off for the first place of the younger group. Built through the same
// steps as a real competition day, so scores, places and the dance-off agree with each other.
class DemoEvent {
  public:
    explicit DemoEvent(Tdm& dm) : m_dm(dm) {}

    // Creates the event, whole or not at all, and returns its id.
    int create();

  private:
    int insert(const char* sql, const QVariantList& values);
    // The club, person or judge of that name, created when it is not there yet, so that a second
    // demonstration event does not double them.
    int club(const QString& place, const QString& name);
    int person(const QString& surname, const QString& firstName, int clubId, int born);
    int judge(const QString& surname, const QString& firstName);
    int existing(const char* sql, const QVariantList& values);
    void keyMarks(int groupId, int group);
    void danceOff(int groupId);

    Tdm& m_dm;
};
