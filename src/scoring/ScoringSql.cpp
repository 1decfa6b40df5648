#include "ScoringSql.h"

#include "data/u_dm.h"
#include "platform/sql/Query.h"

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
