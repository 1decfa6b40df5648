// The figures of the judge analysis: how each judge's marks stand beside the other judges' marks
// for the same dancer and round.
//
// The marks of a scope are read in one pass, ordered by group and dancer; every figure is then
// gathered dancer by dancer. Which marks the seven- or six-judge rule drops is worked out with the
// scoring's own rule on all marks of the dancer, so the figure is that of the stored flags after
// an evaluation, also when the group was not evaluated since its last change.

#include "JudgeAnalysis.h"

#include "JudgeTotals.h"
#include "ScoringSql.h"
#include "SevenJudgeRule.h"
#include "data/MarkJournal.h"
#include "platform/sql/Database.h"
#include "platform/sql/Statement.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

namespace {

// Marks that are not entered are kept as well: `droppedRows` hands all rows to the rule, while the
// figures skip them.
struct DancerMark {
    MarkRow row;
    int round = 0;
    bool entered = false;
};

// One entry in one group. `id` comes from `Teilnehmer`, so a person who dances in two groups
// appears as two dancers.
struct Dancer {
    qint64 group = 0;
    qint64 id = 0;
    qint64 club = 0;  // 0 without a club
    std::vector<DancerMark> marks;
};

// The three strings are inserted into the SQL text, and only `id` is bound, as ?1. A condition
// must therefore use the alias "g" and the parameter ?1.
struct Scope {
    QString condition;  // on "g", the group
    QString numbers;    // where the judges' numbers stand
    QString owner;      // the column of `numbers` that names the event or group
    int id = 0;
};

// A judge's value and the others' value for one dancer, over the rounds that have both.
struct Pair {
    // Both values are sums over the same rounds. Own marks 8 and 7 against panel means 7.5 and 7.0
    // give 15 and 14.5.
    double own = 0.0;
    double panel = 0.0;
};

// Ranks from 1, equal values sharing the mean of their ranks. Values are compared at ten decimals:
// means of one-decimal marks that are equal must not differ by binary noise.
std::vector<double> averageRanks(const std::vector<double>& values) {
    // Indices are sorted instead of values, so that each rank can be written back at the position
    // of its value in the input.
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> rounded(values.size());
    std::transform(values.begin(), values.end(), rounded.begin(), roundTo10Decimals);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rounded[a] < rounded[b]; });
    std::vector<double> ranks(values.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && rounded[order[j + 1]] == rounded[order[i]]) ++j;
        // For 7, 8, 8, 9 the equal values sit at positions 1 and 2 counted from 0, so both get (1
        // + 2) / 2 + 1 = 2.5, and the ranks are 1, 2.5, 2.5, 4.
        const double rank = (double(i) + double(j)) / 2.0 + 1.0;
        for (size_t k = i; k <= j; ++k) ranks[order[k]] = rank;
        i = j + 1;
    }
    return ranks;
}

// Spearman's rho as the correlation of the average ranks, which holds with ties; none when either
// order puts all dancers level.
std::optional<double> spearman(const std::vector<Pair>& pairs) {
    if (pairs.size() < 2)
        return std::nullopt;
    std::vector<double> own, panel;
    for (const Pair& p : pairs) {
        own.push_back(p.own);
        panel.push_back(p.panel);
    }
    const std::vector<double> x = averageRanks(own);
    const std::vector<double> y = averageRanks(panel);
    // Sharing ranks among equal values leaves their sum unchanged, so four dancers have the mean
    // 2.5 with or without ties.
    const double mean = (double(pairs.size()) + 1.0) / 2.0;  // the mean of any set of average ranks
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mean) * (y[i] - mean);
        sxx += (x[i] - mean) * (x[i] - mean);
        syy += (y[i] - mean) * (y[i] - mean);
    }
    // The comparison with zero is exact. When all values are level, each rank is (n + 1) / 2,
    // which is the mean itself, and every difference is 0. Dividing would then give no number.
    if (sxx == 0.0 || syy == 0.0)
        return std::nullopt;
    // Ranks 1, 2, 3 against 1, 3, 2 give sxy = 1 and sxx = syy = 2, so rho is 0.5.
    return sxy / std::sqrt(sxx * syy);
}

// Interpolates linearly between the two neighbouring values. `sorted` must be ascending and not
// empty, as size() - 1 would wrap around at 0. For {-1, 0, 0.5, 2} and p = 0.25, h is 0.75 and the
// result is -1 + 0.75 * 1 = -0.25.
double quantile(const std::vector<double>& sorted, double p) {
    const double h = double(sorted.size() - 1) * p;
    const size_t below = size_t(std::floor(h));
    // At p = 1, or with a single value, there is no upper neighbour to interpolate towards.
    if (below + 1 >= sorted.size())
        return sorted.back();
    return sorted[below] + (h - double(below)) * (sorted[below + 1] - sorted[below]);
}

// The inner join on `Wertung` leaves out dancers without any mark row. The mark columns have to
// stay last in the select list, because `markRow` reads them from index 5 on.
std::vector<Dancer> readDancers(Database& db, const Scope& scope) {
    Statement read(db, QStringLiteral("select g.id,t.id,COALESCE(p.Verein_id,0),w.Durchgang,%1,%2\n"
                                      "from Gruppe g join Teilnehmer t on t.Gruppe_id=g.id\n"
                                      "left join Person p on p.id=t.Person_id\n"
                                      "join Wertung w on w.Teilnehmer_id=t.id\n"
                                      "where %3 and COALESCE(t.Abgesagt,False)=False\n"
                                      "order by g.id,t.id,w.id")
                           .arg(MarkJournal::enteredMark(QStringLiteral("w")),
                                markColumns(QStringLiteral("w")), scope.condition));
    read.bind(1, scope.id);
    std::vector<Dancer> dancers;
    while (read.step()) {
        const qint64 id = read.int64(1);
        // A new dancer starts when the id changes. This relies on the query's order, which keeps a
        // dancer's rows together; the same order keeps a group's dancers together for `analyse`.
        if (dancers.empty() || dancers.back().id != id)
            dancers.push_back({read.int64(0), id, std::max<qint64>(read.int64(2), 0), {}});
        dancers.back().marks.push_back({markRow(read, 5), int(read.int64(3)), read.int64(4) != 0});
    }
    return dancers;
}

// Counts the judges assigned to the group, whether or not they have marked. This number selects
// the rule in `droppedRows`, so a judge who marks without being assigned does not change it.
std::map<qint64, int> judgesPerGroup(Database& db, const Scope& scope) {
    Statement read(db, QStringLiteral("select g.id,(select count(*) from Gruppe_Richter gr where "
                                      "gr.Gruppe_id=g.id) from Gruppe g where %1")
                           .arg(scope.condition));
    read.bind(1, scope.id);
    std::map<qint64, int> counts;
    while (read.step()) counts[read.int64(0)] = int(read.int64(1));
    return counts;
}

// The judges of the event or group, and any other judge with marks there.
std::vector<JudgeFigures> readJudges(Database& db, const Scope& scope, const std::vector<Dancer>& dancers) {
    // Collected from the marks already read, so judges who marked without being assigned are
    // listed too. Without them their marks would find no position in `analyse` and be left out of
    // the figures.
    std::set<qint64> marking;
    for (const Dancer& d : dancers)
        for (const DancerMark& m : d.marks)
            if (m.row.judge)
                marking.insert(*m.row.judge);
    const std::vector<qint64> ids(marking.begin(), marking.end());
    Statement read(
        db, QStringLiteral(
                "select r.id,(select min(x.Nr) from %1 x where x.Richter_id=r.id and x.%2=?1) as Nr,\n"
                "TRIM(COALESCE(r.Vorname,'')||' '||COALESCE(r.Nachname,'')),\n"
                "CASE WHEN r.Verein_id>0 THEN r.Verein_id ELSE 0 END,TRIM(COALESCE(v.Bezeichnung,v.Ort)),\n"
                "TRIM(COALESCE(r.Nachname,r.Vorname,''))\n"
                "from Richter r left join Verein v on v.id=r.Verein_id\n"
                "where r.id in (select Richter_id from %1 where %2=?1) or r.%3\n"
                "order by Nr nulls last,r.Nachname collate german,r.Vorname collate german,r.id")
                .arg(scope.numbers, scope.owner, idList(ids)));
    read.bind(1, scope.id);
    std::vector<JudgeFigures> judges;
    while (read.step()) {
        JudgeFigures j;
        j.judgeId = read.int64(0);
        // A judge found only through marks has no number. The null becomes 0 here and is sorted
        // last by the query; `rowTexts` shows it as blank.
        j.number = read.value(1).toInt();
        j.name = read.value(2).toString();
        j.clubId = read.int64(3);
        j.club = read.value(4).toString();
        j.surname = read.value(5).toString();
        judges.push_back(j);
    }
    return judges;
}

// The rows of the dancer's marks that the group's rule does not count; none under the evaluation
// method, or when more judges marked than a seven-judge rule has slots for.
std::set<qint64> droppedRows(const Dancer& dancer, int judges) {
    if (judges != 7 && judges != 6)
        return {};
    std::vector<MarkRow> rows;
    // Entered or not, every row goes in, so that the rule sees the dancer's complete set of marks.
    for (const DancerMark& m : dancer.marks) rows.push_back(m.row);
    const std::vector<JudgeTotal> totals = judgeTotals(rows, judges == 7);
    if (judges == 7 && totals.size() > 7)
        return {};
    const RuleOutcome outcome = judges == 7 ? sevenJudgeOutcome(totals) : sixJudgeOutcome(totals);
    return {outcome.notCounting.begin(), outcome.notCounting.end()};
}

JudgeAnalysis analyse(Database& db, const Scope& scope) {
    JudgeAnalysis result;
    const std::vector<Dancer> dancers = readDancers(db, scope);
    const std::map<qint64, int> judgesOfGroup = judgesPerGroup(db, scope);
    result.judges = readJudges(db, scope, dancers);
    // Maps a judge's id to the index in `result.judges`. The sums, the rho lists and the pairs
    // below all use that index, so the judges must not be reordered before the last loop has
    // finished.
    std::map<qint64, size_t> position;
    for (size_t i = 0; i < result.judges.size(); ++i) position[result.judges[i].judgeId] = i;

    std::vector<double> markSum(result.judges.size(), 0.0);
    std::vector<double> ownSum(result.judges.size(), 0.0), otherSum(result.judges.size(), 0.0);
    std::vector<std::vector<double>> rhos(result.judges.size());
    std::map<size_t, std::vector<Pair>> groupPairs;  // by judge position, for the group at hand
    // Turns the pairs gathered for one group into at most one rho per judge, then clears them so
    // that dancers of different groups are never ranked against each other. It must run at each
    // change of group and once more after the last dancer.
    const auto closeGroup = [&] {
        for (auto& [judge, pairs] : groupPairs)
            if (const std::optional<double> rho = spearman(pairs))
                rhos[judge].push_back(*rho);
        groupPairs.clear();
    };

    qint64 group = 0;
    std::set<qint64> groupsWithMarks;
    for (const Dancer& dancer : dancers) {
        if (dancer.group != group) {
            closeGroup();
            group = dancer.group;
        }
        const auto judges = judgesOfGroup.find(dancer.group);
        // Worked out once per dancer across all rounds, before single marks are filtered. A group
        // without a count is treated as having 0 judges, so nothing is dropped.
        const std::set<qint64> dropped =
            droppedRows(dancer, judges == judgesOfGroup.end() ? 0 : judges->second);
        std::map<size_t, Pair> dancerPairs;
        bool marked = false;
        for (const DancerMark& m : dancer.marks) {
            // A mark of a judge who no longer exists names nobody to show it for.
            const auto known = m.row.judge ? position.find(*m.row.judge) : position.end();
            if (!m.entered || known == position.end())
                continue;
            const size_t j = known->second;
            JudgeFigures& judge = result.judges[j];
            marked = true;
            ++judge.marks;
            markSum[j] += m.row.mark;
            // Counted before the other judges are looked at, so a mark with nothing to compare it
            // to still enters the dropped share and the mean mark.
            if (dropped.count(m.row.id))
                ++judge.dropped;

            double others = 0.0;
            int otherCount = 0;
            // The panel takes every entered mark of the round by another judge, including marks
            // the rule drops and marks of judges who are no longer listed; only marks without a
            // judge id are left out. With marks 8.0, 7.0 and 7.5, the first judge faces a panel of
            // 7.25 and deviates by +0.75.
            for (const DancerMark& o : dancer.marks)
                if (o.entered && o.round == m.round && o.row.judge && *o.row.judge != judge.judgeId) {
                    others += o.row.mark;
                    ++otherCount;
                }
            // Such a mark stays in `marks` but adds no deviation, so `deviations` can be shorter
            // than `marks`. Its size equals the own-club and other-club counts together.
            if (otherCount == 0)
                continue;
            const double panel = others / otherCount;
            const double deviation = m.row.mark - panel;
            judge.deviations.push_back(deviation);
            dancerPairs[j].own += m.row.mark;
            dancerPairs[j].panel += panel;
            // The check for a club is needed because 0 stands for no club on both sides; without
            // it a judge and a dancer who both have none would count as clubmates.
            if (judge.hasClub() && dancer.club == judge.clubId) {
                ++judge.ownClubMarks;
                ownSum[j] += deviation;
            } else {
                ++judge.otherClubMarks;
                otherSum[j] += deviation;
            }
        }
        // Added only after all of the dancer's marks, so that each dancer enters a judge's ranking
        // once, however many rounds there were.
        for (const auto& [j, pair] : dancerPairs) groupPairs[j].push_back(pair);
        // Only dancers with at least one entered mark by a listed judge count towards the basis,
        // and the same holds for their groups.
        if (marked) {
            ++result.dancers;
            groupsWithMarks.insert(dancer.group);
        }
    }
    // No change of group follows the last dancer, so without this call the last group would be
    // missing from the rank agreement.
    closeGroup();

    // Each division is guarded by its count; a figure without data keeps its initial value, and
    // the text functions decide by the counts whether to show it.
    for (size_t j = 0; j < result.judges.size(); ++j) {
        JudgeFigures& judge = result.judges[j];
        result.marks += judge.marks;
        if (judge.marks > 0)
            judge.meanMark = markSum[j] / judge.marks;
        if (!judge.deviations.empty())
            judge.meanDeviation = std::accumulate(judge.deviations.begin(), judge.deviations.end(), 0.0) /
                                  double(judge.deviations.size());
        if (judge.ownClubMarks > 0)
            judge.ownClubDeviation = ownSum[j] / judge.ownClubMarks;
        if (judge.otherClubMarks > 0)
            judge.otherClubDeviation = otherSum[j] / judge.otherClubMarks;
        // Only groups that gave a rho are counted. Their mean is not weighted, so a group of 3
        // dancers weighs as much as one of 20.
        judge.rankGroups = int(rhos[j].size());
        if (!rhos[j].empty())
            judge.rankAgreement =
                std::accumulate(rhos[j].begin(), rhos[j].end(), 0.0) / double(rhos[j].size());
    }
    result.groups = int(groupsWithMarks.size());
    return result;
}

QString number(double value, int decimals) {
    // No "-0,00" for a value that rounds to zero.
    const double shown = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    // At two decimals, -0.004 rounds to negative zero, which compares equal to 0.0 and is replaced
    // by it, giving "0,00".
    return QLocale(QLocale::German).toString(shown == 0.0 ? 0.0 : shown, 'f', decimals);
}

QString deviationWithCount(double deviation, int count) {
    return QStringLiteral("%1 (%2)").arg(JudgeAnalysis::deviationText(deviation)).arg(count);
}

}  // namespace

std::optional<DeviationBox> JudgeFigures::box() const {
    if (deviations.empty())
        return std::nullopt;
    // Sorts a copy, because the method is const and `deviations` keeps the order in which the
    // marks were read.
    std::vector<double> sorted = deviations;
    std::sort(sorted.begin(), sorted.end());
    return DeviationBox{sorted.front(), quantile(sorted, 0.25), quantile(sorted, 0.5), quantile(sorted, 0.75),
                        sorted.back()};
}

std::vector<JudgeAnalysis::Group> JudgeAnalysis::groupsOf(Database& db, int eventId) {
    Statement read(db, QStringLiteral("select id,TRIM(Bezeichnung) from Gruppe where Veranstaltung_id=?1 "
                                      "order by Sort,id"));
    read.bind(1, eventId);
    std::vector<Group> groups;
    while (read.step()) groups.push_back({int(read.int64(0)), read.value(1).toString()});
    return groups;
}

// Numbers come from the event's own list of judges here and from the group's list in `forGroup`.
// The choice of rule rests on `Gruppe_Richter` in both cases.
JudgeAnalysis JudgeAnalysis::forEvent(Database& db, int eventId) {
    return analyse(db, {QStringLiteral("g.Veranstaltung_id=?1"), QStringLiteral("Veranstaltung_Richter"),
                        QStringLiteral("Veranstaltung_id"), eventId});
}

JudgeAnalysis JudgeAnalysis::forGroup(Database& db, int groupId) {
    return analyse(db, {QStringLiteral("g.id=?1"), QStringLiteral("Gruppe_Richter"),
                        QStringLiteral("Gruppe_id"), groupId});
}

QString JudgeAnalysis::markText(double value) {
    return number(value, 2);
}

QString JudgeAnalysis::deviationText(double value) {
    const QString text = number(value, 2);
    // The sign is decided on the rounded text: 0.236 becomes "+0,24", while 0.004 becomes "0,00"
    // without a plus.
    return text.startsWith('-') || text == number(0.0, 2) ? text : QLatin1Char('+') + text;
}

QString JudgeAnalysis::shareText(double share) {
    return number(share * 100.0, 1) + QStringLiteral(" %");
}

QString JudgeAnalysis::rankText(const JudgeFigures& judge) {
    // No group gave a rho, for example because each had a single dancer or the judge gave all
    // dancers the same marks.
    if (!judge.rankAgreement)
        return QStringLiteral("–");
    return QStringLiteral("%1 (%2)").arg(number(*judge.rankAgreement, 2)).arg(judge.rankGroups);
}

QString JudgeAnalysis::ownClubText(const JudgeFigures& judge) {
    // Blank means that the judge has no club, which keeps this case apart from a club with too few
    // marks.
    if (!judge.hasClub())
        return {};
    if (!judge.ownClubShown())
        return QStringLiteral("zu wenige Wertungen");
    return deviationWithCount(judge.ownClubDeviation, judge.ownClubMarks);
}

QString JudgeAnalysis::otherClubText(const JudgeFigures& judge) {
    // Follows the own-club figure, so this value appears only where there is one to compare it
    // with.
    if (!judge.ownClubShown())
        return {};
    return deviationWithCount(judge.otherClubDeviation, judge.otherClubMarks);
}

// The order of these ten texts is that of columns 2 to 11 in `storeForReport`, so both have to
// change together. Figures without marks behind them become empty texts rather than zeros.
QStringList JudgeAnalysis::rowTexts(const JudgeFigures& j) {
    const bool marked = j.marks > 0;
    return {j.number > 0 ? QString::number(j.number) : QString(),
            j.name,
            j.club,
            QString::number(j.marks),
            marked ? markText(j.meanMark) : QString(),
            j.deviations.empty() ? QString() : deviationText(j.meanDeviation),
            marked ? shareText(j.droppedShare()) : QString(),
            marked ? rankText(j) : QString(),
            ownClubText(j),
            otherClubText(j)};
}

QString JudgeAnalysis::basisText(const JudgeAnalysis& a) {
    return QStringLiteral("Grundlage: %1 %2 für %3 Teilnehmer in %4 %5")
        .arg(a.marks)
        .arg(a.marks == 1 ? QStringLiteral("Wertung") : QStringLiteral("Wertungen"))
        .arg(a.dancers)
        .arg(a.groups)
        .arg(a.groups == 1 ? QStringLiteral("Gruppe") : QStringLiteral("Gruppen"));
}

QString JudgeAnalysis::explanation() {
    return QStringLiteral(
               "Abweichung: eigene Wertung minus Mittel der Wertungen der übrigen Preisrichter für denselben "
               "Teilnehmer und Durchgang, gemittelt. Gestrichen: Anteil der eigenen Wertungen, die nach der "
               "Regel "
               "für sechs oder sieben Preisrichter nicht zählen. Rangübereinstimmung: Spearmans ρ zwischen "
               "der "
               "Reihenfolge der Teilnehmer nach den eigenen Wertungen und nach denen der übrigen "
               "Preisrichter, je "
               "Gruppe berechnet und gemittelt (1 = gleiche Reihenfolge, 0 = kein Zusammenhang; in Klammern "
               "die "
               "Zahl der Gruppen). Eigener Verein / Andere Vereine: mittlere Abweichung bei Teilnehmern aus "
               "dem "
               "Verein des Preisrichters und bei allen übrigen, in Klammern die Zahl der Wertungen; "
               "angegeben ab "
               "%1 Wertungen für den eigenen Verein. Abgesagte Teilnehmer und Wertungen beim Rittern sind "
               "nicht "
               "enthalten.")
        .arg(JudgeFigures::kMinOwnClubMarks);
}

void JudgeAnalysis::storeForReport(Database& db, const QString& scope, const QByteArray& chartPng) const {
    // The tables hold one analysis at a time. Clearing and refilling share one transaction, so
    // that rows of two analyses do not mix.
    Transaction transaction(db);
    db.exec(QStringLiteral("delete from JudgeAnalysisRow"));
    db.exec(QStringLiteral("delete from JudgeAnalysisInfo"));
    Statement row(db,
                  QStringLiteral("insert into JudgeAnalysisRow values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)"));
    int pos = 0;
    for (const JudgeFigures& j : judges) {
        row.bind(1, ++pos);
        const QStringList texts = rowTexts(j);
        // Index 0 goes to parameter 2, as parameter 1 is the running position. Every text is bound
        // on every pass, empty ones as an invalid QVariant, so no value of the previous judge
        // remains in the reused statement.
        for (int i = 0; i < texts.size(); ++i)
            row.bind(i + 2, texts[i].isEmpty() ? QVariant() : QVariant(texts[i]));
        row.exec();
        row.reset();
    }
    Statement info(db, QStringLiteral("insert into JudgeAnalysisInfo values (?1,?2,?3,?4)"));
    info.bind(1, scope);
    info.bind(2, basisText(*this));
    info.bind(3, explanation());
    info.bind(4, chartPng.isEmpty() ? QVariant() : QVariant(chartPng));
    info.exec();
    transaction.commit();
}
