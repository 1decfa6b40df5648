#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

class Database;

// Builds the rows of a small competition through the real schema; every call returns the new
// row's id, so tests name no fixed ids.
class CompetitionBuilder {
  public:
    explicit CompetitionBuilder(Database& db) : m_db(db) {}

    int club(const QString& place, const QString& name = {}, const QByteArray& logo = {});
    int event(const QString& title, const QDate& date, const QString& place, int organiserId,
              const QString& subtitle = {});
    // Groups of an event follow each other in the order they are built.
    int group(int eventId, const QString& name, const QString& jahrgang = {}, int rounds = 1);
    // A person of the club, or without a club for 0.
    int person(const QString& surname, const QString& firstName, int clubId);
    int participant(int groupId, int personId, int nr, bool withdrawn = false);
    // A person of the club entered into the group with that start number.
    int dancer(int groupId, int nr, const QString& surname, const QString& firstName, int clubId,
               bool withdrawn = false);
    // A judge of the club, or without a club for 0.
    int judge(const QString& surname, const QString& firstName, int clubId = 0);
    // The club takes part in the event.
    void eventClub(int eventId, int clubId);
    // The judge serves at the event as its judge number `nr`.
    void eventJudge(int eventId, int judgeId, int nr);
    // The judge judges the group as its judge number `nr`.
    void groupJudge(int groupId, int judgeId, int nr);
    int mark(int judgeId, int participantId, int round, double value);
    // A tie-break entry of the participant for the place, and a judge's mark for it.
    int tieBreakEntry(int participantId, int place, int repetition);
    // A null `value` is a mark not yet given.
    int tieBreakMark(int judgeId, int entryId, int round, const QVariant& value);

  private:
    int insert(const QString& sql, const QVariantList& values);
    Database& m_db;
    int m_sort = 0;
};
