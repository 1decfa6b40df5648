/*
 * Adds up mark rows per judge and decides by the seven- or six-judge rule which of them count.
 * judgeTotals() delivers the totals in ascending order, and both outcome functions rely on it: a
 * judge's position decides whether the judge is dropped. The outcomes carry row ids, so that
 * callers can flag the single marks afterwards.
 */
#include "JudgeTotals.h"

#include "SevenJudgeRule.h"

#include <algorithm>

namespace {

void append(std::vector<qint64>& to, const std::vector<qint64>& rows) {
    to.insert(to.end(), rows.begin(), rows.end());
}

}  // namespace

std::vector<JudgeTotal> judgeTotals(const std::vector<MarkRow>& marks, bool roundSums) {
    std::vector<MarkRow> sorted = marks;
    // Adding a judge's marks in ascending order gives the same binary sum whatever order the rows
    // were read in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MarkRow& a, const MarkRow& b) { return a.mark < b.mark; });
    std::vector<JudgeTotal> totals;
    for (const MarkRow& row : sorted) {
        auto it = std::find_if(totals.begin(), totals.end(),
                               [&](const JudgeTotal& t) { return t.judge == row.judge; });
        if (it == totals.end())
            it = totals.insert(totals.end(), JudgeTotal{row.judge, 0.0, {}});
        it->total += row.mark;
        it->rows.push_back(row.id);
    }
    if (roundSums)
        for (JudgeTotal& t : totals)
            if (t.rows.size() > 1)
                t.total = roundTo10Decimals(t.total);
    std::sort(totals.begin(), totals.end(), [](const JudgeTotal& a, const JudgeTotal& b) {
        // An empty judge compares less than any id, so it comes first among equal totals.
        return a.total != b.total ? a.total < b.total : a.judge < b.judge;
    });
    return totals;
}

RuleOutcome sevenJudgeOutcome(const std::vector<JudgeTotal>& totals) {
    std::array<double, 7> slotMarks{};
    for (size_t s = 0; s < totals.size() && s < slotMarks.size(); ++s) slotMarks[s] = totals[s].total;
    const SevenSlotResult result = applySevenJudgeRule(slotMarks);
    RuleOutcome outcome;
    outcome.score = result.score;
    for (size_t s = 0; s < totals.size(); ++s)
        append(s < slotMarks.size() && result.counts[s] ? outcome.counting : outcome.notCounting,
               totals[s].rows);
    return outcome;
}

RuleOutcome sixJudgeOutcome(const std::vector<JudgeTotal>& totals) {
    RuleOutcome outcome;
    const size_t count = totals.size();
    for (size_t j = 0; j < count; ++j) {
        // With one or two judges each is first or last: the score stays 0 and all marks are not
        // counting.
        const bool dropped = j == 0 || j + 1 == count;
        if (!dropped)
            outcome.score += totals[j].total;
        append(dropped ? outcome.notCounting : outcome.counting, totals[j].rows);
    }
    return outcome;
}
