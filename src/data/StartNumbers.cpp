/*
 * Assigns and checks the start numbers in the Teilnehmer rows of one group, straight in the
 * database. Changes are built as a list of update statements that run() sends as one script;
 * questions go through firstColumn(), which reads the first column of a select. Both use the data
 * module's shared query `qry`, so a result a caller still has open there is lost.
 */
#include "StartNumbers.h"

#include "platform/sql/Statement.h"
#include "u_dm.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>

namespace {

// Ends in a semicolon because run() joins many of these into one script.
QString setNumber(int id, int nr) {
    return QStringLiteral("update Teilnehmer set Nr=%1 where id=%2;").arg(nr).arg(id);
}

}  // namespace

// Reads the whole result into memory and closes the query, leaving it free for the next statement.
// A NULL becomes 0.
QList<int> StartNumbers::firstColumn(const QString& sql) {
    Query& qry = m_dm.qry;
    qry.setSql(sql);
    qry.open();
    QList<int> values;
    for (int row = 0; row < qry.recordCount(); ++row) values << qry.valueAt(row, 0).toInt();
    qry.close();
    return values;
}

void StartNumbers::run(const QStringList& statements) {
    m_dm.qry.execSql(statements.join('\n'));
}

void StartNumbers::drawNumbers(int count) {
    QList<int> ids;
    Statement byRecord(m_dm.Db, QStringLiteral("select id from Teilnehmer where Gruppe_id=? order by id"));
    byRecord.bind(1, m_groupId);
    while (byRecord.step()) ids << byRecord.value(0).toInt();
    // A negative count is treated as 0; all participants then end with the number 0.
    std::vector<int> numbers(std::max(count, 0));
    std::iota(numbers.begin(), numbers.end(), 1);
    // A clock seed makes every draw independent of the ones before.
    std::mt19937 generator(
        std::uint_fast32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::shuffle(numbers.begin(), numbers.end(), generator);
    // Comes first in the script: whoever gets no number below keeps this 0.
    QStringList statements{QStringLiteral("update Teilnehmer set Nr=0 where Gruppe_id=%1;").arg(m_groupId)};
    // The shorter list sets the end. With 3 participants and a count of 5, three of the numbers 1
    // to 5 are given out and two stay unused; with 5 participants and a count of 3, the last two
    // records keep 0.
    for (int i = 0; i < std::min(int(ids.size()), int(numbers.size())); ++i)
        statements << setNumber(ids[i], numbers[i]);
    run(statements);
}

void StartNumbers::numberInOrder(const QList<int>& participantIds) {
    QStringList statements;
    // Participants of the group who are not in the list keep the number they have.
    for (int i = 0; i < participantIds.size(); ++i) statements << setNumber(participantIds[i], i + 1);
    run(statements);
}

void StartNumbers::clearNumbers() {
    // Sets NULL, where drawNumbers() writes 0; the questions below treat both as no number.
    run({QStringLiteral("update Teilnehmer set Nr=NULL\nwhere Gruppe_id=%1;").arg(m_groupId)});
}

bool StartNumbers::hasNoNumbers() {
    // The count arrives as a single row, so value(0) is the number of participants that have a
    // start number.
    return firstColumn(
               QStringLiteral("select count(Nr) from Teilnehmer\nwhere Nr>0 and Gruppe_id=%1").arg(m_groupId))
               .value(0) < 1;
}

bool StartNumbers::numberOneMissing() {
    return firstColumn(QStringLiteral("select Nr from Teilnehmer\nwhere Nr>0 and Gruppe_id=%1\nand Nr=1")
                           .arg(m_groupId))
        .isEmpty();
}

QList<int> StartNumbers::repeatedNumbers() {
    // "group by 1" means the first selected column, Nr. The count serves only the having clause
    // and is not returned.
    return firstColumn(QStringLiteral("select Nr,Count(Nr) from Teilnehmer\nwhere Nr>0 and Gruppe_id=%1\n"
                                      "group by 1 having Count(Nr)>1")
                           .arg(m_groupId));
}

QList<std::pair<int, int>> StartNumbers::numberGaps() {
    const QList<int> numbers = firstColumn(
        QStringLiteral("select Nr from Teilnehmer\nwhere Nr>0 and Gruppe_id=%1\norder by 1").arg(m_groupId));
    QList<std::pair<int, int>> gaps;
    // Compares each number with the one before it: 1, 2, 5, 6 gives the pair (2, 5). Numbers that
    // begin at 3 show no gap here; numberOneMissing() reports that case.
    for (int i = 1; i < numbers.size(); ++i)
        if (numbers[i] != numbers[i - 1] + 1)
            gaps.append({numbers[i - 1], numbers[i]});
    return gaps;
}

void StartNumbers::removeParticipantsWithoutPerson() {
    // COALESCE turns NULL into -1, so rows with either value go. A plain comparison with -1 would
    // pass over the NULL rows.
    m_dm.qry.execSql(QStringLiteral("delete from Teilnehmer where COALESCE(Person_id,-1)=-1"));
}
