#include "ScoringSql.h"

#include "data/u_dm.h"
#include "platform/sql/Query.h"
#include "platform/sql/SqlError.h"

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
    QVariant method;
    if (!dm.qry.isEmpty())
        method = dm.qry.valueAt(0, 0);
    else if (dm.tbl_Veranstaltung.isOpen() && dm.tbl_Veranstaltung.recNo() >= 0)
        method = dm.tbl_Veranstaltung.value(QStringLiteral("Auswertung"));
    dm.qry.close();
    return withoutPadding(method.toString()) == QLatin1String("Summe");
}

double methodScore(Tdm& dm, const MarkSource& source, int iId, bool sum) {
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
    QString text = QStringLiteral("id in (");
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(ids[i]);
    }
    return text + QLatin1Char(')');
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
    const QString index = QStringLiteral("PLATZ");
    const bool otherIndex = participants.indexName().compare(index, Qt::CaseInsensitive) != 0;
    const bool filtered = !participants.filter().isEmpty();
    // Each of these reloads an open table.
    if (otherIndex)
        participants.setIndexName(index);
    if (filtered)
        participants.setFilter(QString());
    if (!otherIndex && !filtered && participants.isOpen())
        participants.refresh();
}

void runAsOneUnit(Tdm& dm, const std::function<void()>& work) {
    if (dm.Db.inTransaction()) {
        work();
        return;
    }
    try {
        Transaction transaction(dm.Db);
        work();
        transaction.commit();
    } catch (...) {
        if (dm.tbl_Teilnehmer.isOpen()) {
            dm.tbl_Teilnehmer.cancel();
            dm.tbl_Teilnehmer.setFilter(QString());
        }
        throw;
    }
}
