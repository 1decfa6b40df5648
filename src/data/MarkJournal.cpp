/*
 * Stores marks and journals them in the same transaction, so a mark and its record cannot part.
 * storeMark() writes entries and corrections; corrections start with their places not noted. An
 * evaluation is bracketed by places() before it and noteEvaluation() after it, which compares the
 * two states and settles the waiting corrections. The first evaluation with entered marks leaves a
 * row of its own, and correctedAt() measures later corrections against it.
 */
#include "MarkJournal.h"

#include "GroupLock.h"

#include "platform/sql/Database.h"
#include "platform/sql/Statement.h"

#include <pwd.h>
#include <unistd.h>
#include <QSysInfo>

namespace {

const QString kEntry = QStringLiteral("entry");
const QString kCorrection = QStringLiteral("correction");
const QString kPlace = QStringLiteral("place");
const QString kEvaluated = QStringLiteral("evaluated");

// Read once: the journal is written with every mark typed.
const QString& userName() {
    static const QString name = [] {
        // getpwuid() gives null when the account has no entry; the name is then left empty.
        const passwd* user = getpwuid(geteuid());
        return user ? QString::fromLocal8Bit(user->pw_name) : QString();
    }();
    return name;
}

const QString& computerName() {
    static const QString name = QSysInfo::machineHostName();
    return name;
}

// A journal row; the columns a kind does not use stay empty.
struct JournalRow {
    // Rows are filled by position, so a change in this order must be followed wherever a
    // JournalRow is built.
    QVariant event, group, participant, judge, round, entry, markId, oldValue, newValue;
};

void insertRow(Database& db, const QString& seat, const QString& kind, const JournalRow& row) {
    Statement insert(db,
                     QStringLiteral("insert into MarkJournal (Veranstaltung_id,Gruppe_id,Kind,Teilnehmer_id,"
                                    "Richter_id,Durchgang,Teilnehmer_Rittern_id,MarkId,OldValue,NewValue,"
                                    "ChangedAt,Computer,UserName,PlacesNoted,Seat) "
                                    "values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15)"));
    // The order must match the column list above, since each value is bound by its position.
    const QVariantList values{row.event,
                              row.group,
                              kind,
                              row.participant,
                              row.judge,
                              row.round,
                              row.entry,
                              row.markId,
                              row.oldValue,
                              row.newValue,
                              QDateTime::currentDateTime(),
                              computerName(),
                              userName(),
                              kind != kCorrection,
                              seat};
    for (int i = 0; i < values.size(); ++i) insert.bind(i + 1, values[i]);
    insert.exec();
}

}  // namespace

bool MarkJournal::storeMark(Mark mark, qint64 markId, double value) {
    Transaction transaction(m_db);
    const bool group = mark == Mark::Group;
    // A group mark and a tie-break mark come from different tables and may share an id, so MarkId
    // alone is ambiguous. Teilnehmer_Rittern_id tells them apart: empty for a group mark, set for
    // a tie-break. %2 becomes nothing or `not` accordingly.
    const QString journalled = QStringLiteral(
        "exists (select 1 from MarkJournal j where j.MarkId=%1.id and "
        "j.Teilnehmer_Rittern_id is %2 null and j.Kind in "
        "('entry','correction'))");
    Statement read(
        m_db, group ? QStringLiteral("select w.Wertung,%1,g.Veranstaltung_id,t.Gruppe_id,w.Teilnehmer_id,"
                                     "w.Richter_id,w.Durchgang,NULL from Wertung w "
                                     "left join Teilnehmer t on t.id=w.Teilnehmer_id "
                                     "left join Gruppe g on g.id=t.Gruppe_id where w.id=?1")
                          .arg(journalled.arg(QStringLiteral("w"), QString()))
                    : QStringLiteral("select r.Wertung,%1,g.Veranstaltung_id,t.Gruppe_id,tr.Teilnehmer_id,"
                                     "r.Richter_id,r.Durchgang,r.Teilnehmer_Rittern_id from Rittern r "
                                     "left join Teilnehmer_Rittern tr on tr.id=r.Teilnehmer_Rittern_id "
                                     "left join Teilnehmer t on t.id=tr.Teilnehmer_id "
                                     "left join Gruppe g on g.id=t.Gruppe_id where r.id=?1")
                          .arg(journalled.arg(QStringLiteral("r"), QStringLiteral("not"))));
    read.bind(1, markId);
    if (!read.step())
        return false;
    // The left joins still find the mark when its participant or group is gone; there is then no
    // group to lock.
    if (!read.value(3).isNull())
        GroupLock::forMarks(m_db, read.value(3).toInt());
    const QVariant old = read.value(0);
    // A mark stored before the journal was kept counts as entered when it is not 0.
    const bool entered = read.value(1).toBool() || (!old.isNull() && old.toDouble() != 0);
    // Storing the same value again succeeds without a journal row. For a fresh row holding 0,
    // storing 0 is an entry, since nothing was journalled; storing 7.5 next is a correction from 0
    // to 7.5, and 7.5 once more ends here.
    if (entered && !old.isNull() && old.toDouble() == value)
        return true;
    // A first entry gets an empty old value, even where the row held 0.
    JournalRow row{read.value(2), read.value(3), read.value(4), read.value(5),
                   read.value(6), read.value(7), markId,        entered ? old : QVariant(),
                   value};

    Statement update(m_db, QStringLiteral("update %1 set Wertung=?1 where id=?2")
                               .arg(group ? QStringLiteral("Wertung") : QStringLiteral("Rittern")));
    update.bind(1, value);
    update.bind(2, markId);
    update.exec();
    insertRow(m_db, m_seat, entered ? kCorrection : kEntry, row);
    transaction.commit();
    return true;
}

// Repeats in SQL the test storeMark() makes for a group mark. Both must change together, or
// evaluation and storing would disagree on which marks are entered.
QString MarkJournal::enteredMark(const QString& alias) {
    return QStringLiteral(
               "(COALESCE(%1.Wertung,0)<>0 or exists (select 1 from MarkJournal j where "
               "j.MarkId=%1.id and j.Teilnehmer_Rittern_id is null and j.Kind in ('entry','correction')))")
        .arg(alias);
}

// A participant without a place is listed with 0, which noteEvaluation() reads as no place.
std::map<qint64, int> MarkJournal::places(Database& db, int groupId) {
    Statement read(db, QStringLiteral("select id,Platz from Teilnehmer where Gruppe_id=?1"));
    read.bind(1, groupId);
    std::map<qint64, int> places;
    while (read.step()) places[read.int64(0)] = read.value(1).toInt();
    return places;
}

// `before` must come from places() ahead of the evaluation; taken afterwards it would equal the
// new state and no change would be recorded.
void MarkJournal::noteEvaluation(int groupId, const std::map<qint64, int>& before) {
    // One row answers four questions: evaluations remembered, corrections waiting, marks entered,
    // and the event. `is not True` also catches an empty PlacesNoted.
    Statement state(
        m_db,
        QStringLiteral("select (select count(*) from MarkJournal where Gruppe_id=?1 and Kind='evaluated'),"
                       "(select count(*) from MarkJournal where Gruppe_id=?1 and Kind='correction' "
                       "and PlacesNoted is not True),"
                       "(select count(*) from Wertung w, Teilnehmer t where w.Teilnehmer_id=t.id and "
                       "t.Gruppe_id=?1 and %1),"
                       "(select Veranstaltung_id from Gruppe where id=?1)")
            .arg(enteredMark(QStringLiteral("w"))));
    state.bind(1, groupId);
    state.step();
    const QVariant event = state.value(3);
    // Written once per group: the count of such rows is no longer 0 at the next evaluation.
    if (state.int64(0) == 0 && state.int64(2) > 0)
        insertRow(m_db, m_seat, kEvaluated, {event, groupId, {}, {}, {}, {}, {}, {}, {}});
    if (state.int64(1) == 0)
        return;
    // A move from 2 to 1 is recorded as 2 and 1. A participant who had no place gets an empty old
    // value, and one who lost it gets 0 as the new one.
    for (const auto& [participant, place] : places(m_db, groupId)) {
        const auto old = before.find(participant);
        const int oldPlace = old == before.end() ? 0 : old->second;
        if (oldPlace != place)
            insertRow(
                m_db, m_seat, kPlace,
                {event, groupId, participant, {}, {}, {}, {}, oldPlace == 0 ? QVariant() : oldPlace, place});
    }
    // Marks the corrections as settled even if no place moved, so the next evaluation does not
    // take them up again.
    Statement noted(m_db, QStringLiteral("update MarkJournal set PlacesNoted=True where Gruppe_id=?1 and "
                                         "Kind='correction' and PlacesNoted is not True"));
    noted.bind(1, groupId);
    noted.exec();
}

// Without a remembered evaluation, min() is NULL, the comparison matches nothing and the result is
// an invalid time. Corrections made before the first evaluation do not count either.
QDateTime MarkJournal::correctedAt(Database& db, int groupId) {
    Statement read(db, QStringLiteral("select max(c.ChangedAt) from MarkJournal c where c.Gruppe_id=?1 and "
                                      "c.Kind='correction' and c.ChangedAt > (select min(e.ChangedAt) from "
                                      "MarkJournal e where e.Gruppe_id=?1 and e.Kind='evaluated')"));
    read.bind(1, groupId);
    if (!read.step() || read.value(0).isNull())
        return {};
    // The server keeps the aggregate's time type; on the file max() gives the stored text.
    const QVariant latest = read.value(0);
    if (latest.typeId() == QMetaType::QDateTime)
        return latest.toDateTime();
    return QDateTime::fromString(latest.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Opens no transaction of its own; Events::deleteEvent() calls it inside the one that deletes the
// event.
void MarkJournal::removeEvent(Database& db, int eventId) {
    Statement remove(db, QStringLiteral("delete from MarkJournal where Veranstaltung_id=?1"));
    remove.bind(1, eventId);
    remove.exec();
}
