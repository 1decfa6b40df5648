#pragma once

#include <QDateTime>
#include <QString>
#include <map>

class Database;

// The journal of the judges' marks, kept for good: every store of a mark that enters it or changes
// its value is one row, with the old and the new value, when, and at which seat on which computer
// by whom. The
// first store of a mark is its entry; every later store that changes the value is a correction.
// After an evaluation, the places that the corrections changed are recorded too.
class MarkJournal {
  public:
    enum class Mark { Group, TieBreak };

    // `seat` names the seat that writes, in every row it adds.
    MarkJournal(Database& db, const QString& seat) : m_db(db), m_seat(seat) {}

    // Stores a mark (of `Wertung`, or of `Rittern` for a tie-break) and records it: as the entry when
    // it was never stored before, as a correction when it changes. False when the mark row no longer
    // exists. One unit of work.
    bool storeMark(Mark mark, qint64 markId, double value);

    // SQL: the group mark `alias` (a row of `Wertung`) was entered. A mark stored before the journal
    // was kept counts as entered when it is not 0.
    static QString enteredMark(const QString& alias);

    // The places of a group's participants, by participant id.
    static std::map<qint64, int> places(Database& db, int groupId);
    // After an evaluation of the group: records the places that changed since `before` when
    // corrections are waiting to have their places noted; the first evaluation of the group that
    // finds entered marks is remembered, so that later corrections make a corrected version.
    void noteEvaluation(int groupId, const std::map<qint64, int>& before);

    // Deletes the journal of an event, with the event.
    static void removeEvent(Database& db, int eventId);

    // The time of the group's latest correction after its first evaluation; invalid when there is none.
    static QDateTime correctedAt(Database& db, int groupId);

  private:
    Database& m_db;
    QString m_seat;
};
