/*
 * Holds the database side that the scoring shares: where marks live, how they are read, how flags
 * are written back and how work becomes one transaction. markColumns() and markRow() belong
 * together through the order of five columns. From the rows read, the judge rules make a
 * RuleOutcome, which changedFlags() reduces to the rows that need writing before writeFlags()
 * stores them.
 */
#include "ScoringSql.h"

#include "data/GroupLock.h"
#include "data/u_dm.h"
#include "platform/sql/Query.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/Statement.h"

#include <algorithm>

MarkSource markSource(bool bRittern) {
    return bRittern ? MarkSource{QStringLiteral("Rittern"), QStringLiteral("Teilnehmer_Rittern_id")}
                    : MarkSource{QStringLiteral("Wertung"), QStringLiteral("Teilnehmer_id")};
}

namespace {
// Char columns are padded with blanks; the padding is not part of the text.
QString withoutPadding(QString text) {
    while (text.endsWith(' ')) text.chop(1);
    return text;
}
}  // namespace

bool sumMethod(Tdm& dm, int iGrId) {
    dm.qry.setSql(QStringLiteral("select v.Auswertung from Gruppe g, Veranstaltung v "
                                 "where g.Veranstaltung_id=v.id and g.id=%1")
                      .arg(iGrId));
    dm.qry.open();
    // Stays invalid when neither the group's event nor the current one gives a method; its text is
    // then empty and the group is averaged.
    QVariant method;
    if (!dm.qry.isEmpty())
        method = dm.qry.valueAt(0, 0);
    else if (dm.tbl_Veranstaltung.isOpen() && dm.tbl_Veranstaltung.recNo() >= 0)
        method = dm.tbl_Veranstaltung.value(QStringLiteral("Auswertung"));
    dm.qry.close();
    return withoutPadding(method.toString()) == QLatin1String("Summe");
}

double methodScore(Tdm& dm, const MarkSource& source, int iId, bool sum) {
    // SUM and AVG skip NULL marks, unlike the judge rules, which take an empty mark as 0.0: 7.0,
    // 8.0 and an empty mark average to 7.5. COALESCE covers the case that no mark is there at all.
    const QString first = sum ? QStringLiteral("select COALESCE(SUM(Wertung),0)")
                              : QStringLiteral("select COALESCE(ROUND(AVG(Wertung),1),0)");
    return dm.qry
        .firstValue(first + QStringLiteral("\nfrom %1 where %2=%3").arg(source.table, source.key).arg(iId))
        .toDouble();
}

double totalOfMarks(Tdm& dm, const MarkSource& source, int iId) {
    return methodScore(dm, source, iId, true);
}

std::optional<qint64> optionalId(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

std::vector<JudgeTotal> sevenJudgeTotals(const std::vector<MarkRow>& marks, const MarkSource& source,
                                         int iId) {
    std::vector<JudgeTotal> totals = judgeTotals(marks, true);
    if (totals.size() > 7)
        throw SqlError(QStringLiteral("Die Wertungen (%1 %2) stammen von mehr als sieben Preisrichtern. "
                                      "Bei sieben Preisrichtern in der Gruppe kann so nicht gewertet werden; "
                                      "bitte die Preisrichter der Gruppe prüfen.")
                           .arg(source.key)
                           .arg(iId));
    return totals;
}

QString idList(const std::vector<qint64>& ids) {
    // An empty list would give "id in ()", so callers test for that first. The text has to begin
    // with "id": replaceOpenedDanceOffs() swaps these two characters for another column name.
    QString text = QStringLiteral("id in (");
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(ids[i]);
    }
    return text + QLatin1Char(')');
}

QString markColumns(const QString& alias) {
    // markRow() reads these columns by offset 0 to 4; a change of order or number has to be made
    // in both.
    return QStringLiteral(
               "%1.id,%1.Richter_id is null,COALESCE(%1.Richter_id,0),%1.Wertung,"
               "CASE WHEN %1.gewertet=1 THEN 1 WHEN %1.gewertet=0 THEN 0 ELSE -1 END")
        .arg(alias);
}

MarkRow markRow(const Statement& statement, int c) {
    MarkRow row;
    row.id = statement.int64(c);
    // The null test decides, not the 0 that stands in for a missing judge. Rows left without judge
    // are added up as one judge in judgeTotals().
    if (statement.int64(c + 1) == 0)
        row.judge = statement.int64(c + 2);
    const QVariant mark = statement.value(c + 3);
    // An empty mark becomes 0.0 here; from then on `given` alone tells it from an entered zero.
    row.mark = mark.toDouble();
    row.given = !mark.isNull();
    row.storedFlag = int(statement.int64(c + 4));
    return row;
}

RuleOutcome changedFlags(const RuleOutcome& outcome, const std::vector<MarkRow>& marks) {
    const auto stored = [&](qint64 id) {
        const auto row =
            std::find_if(marks.begin(), marks.end(), [&](const MarkRow& m) { return m.id == id; });
        // An empty flag (-1) equals neither 1 nor 0, so such a row is written whichever way the
        // rule decides.
        return row == marks.end() ? -1 : row->storedFlag;
    };
    RuleOutcome changed;
    changed.score = outcome.score;
    for (qint64 id : outcome.counting)
        if (stored(id) != 1)
            changed.counting.push_back(id);
    for (qint64 id : outcome.notCounting)
        if (stored(id) != 0)
            changed.notCounting.push_back(id);
    return changed;
}

void writeFlags(Database& db, const MarkSource& source, const RuleOutcome& outcome) {
    if (!outcome.counting.empty())
        db.exec(QStringLiteral("update %1 set gewertet=True where %2")
                    .arg(source.table, idList(outcome.counting)));
    if (!outcome.notCounting.empty())
        db.exec(QStringLiteral("update %1 set gewertet=False where %2")
                    .arg(source.table, idList(outcome.notCounting)));
}

void showByPlace(Tdm& dm) {
    Table& participants = dm.tbl_Teilnehmer;
    // Changing either reloads an open table; when both are set already, it stays as it is (it covers
    // the participants of every event) and its rows are read anew when it is refreshed, as after any
    // statement of the data module.
    if (participants.indexName().compare(QStringLiteral("PLATZ"), Qt::CaseInsensitive) != 0)
        participants.setIndexName(QStringLiteral("PLATZ"));
    if (!participants.filter().isEmpty())
        participants.setFilter(QString());
}

void runAsOneUnit(Tdm& dm, const std::function<void()>& work) {
    Transaction transaction(dm.Db);
    // An exception from the work skips the commit.
    work();
    transaction.commit();
}

void runAsOneUnitOfGroup(Tdm& dm, int groupId, const std::function<void()>& work) {
    runAsOneUnit(dm, [&] {
        // Taken inside the transaction and before the work's first read, so that the marks it
        // reads are already covered by the lock.
        GroupLock::forEvaluation(dm.Db, groupId);
        work();
    });
}
