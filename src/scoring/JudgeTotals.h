#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

// One mark row of a participant or tie-break entry. An empty mark counts as 0.0, a row without
// judge belongs to one judge of its own.
struct MarkRow {
    qint64 id = 0;
    std::optional<qint64> judge;
    double mark = 0.0;
    bool given = false;   // not empty
    int storedFlag = -1;  // `gewertet` as stored: 1 True, 0 False, -1 empty
};

// All marks of one judge, over every round, added up.
struct JudgeTotal {
    std::optional<qint64> judge;
    double total = 0.0;
    std::vector<qint64> rows;
};

// The judges' totals, ascending; equal totals by judge, so that the row order in the database decides
// nothing. With `roundSums` a total of several marks is rounded to ten decimals: marks added in
// another order give the same total, and so the same slots and flags.
std::vector<JudgeTotal> judgeTotals(const std::vector<MarkRow>& marks, bool roundSums);

// A rule's score and which mark rows count.
struct RuleOutcome {
    double score = 0.0;
    std::vector<qint64> counting;
    std::vector<qint64> notCounting;
};

// The seven-judge rule on at most seven judges' totals; the slots of missing judges are 0.0.
RuleOutcome sevenJudgeOutcome(const std::vector<JudgeTotal>& totals);
// The six-judge rule: the judges with the lowest and the highest total are dropped with all their
// marks; with fewer than three judges the score is 0.
RuleOutcome sixJudgeOutcome(const std::vector<JudgeTotal>& totals);
