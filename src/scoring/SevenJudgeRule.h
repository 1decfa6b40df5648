#pragma once

#include <array>

// x rounded to ten decimal places, half away from zero. Takes the binary noise out of sums and
// differences of one-decimal marks before they are compared.
double roundTo10Decimals(double x);

// The seven-judge rule on seven slot marks in ascending order (missing marks are 0.0 slots after
// the highest real mark): slots 0 and 6 are dropped, and of the middle five the one furthest from
// their mean; the four others make the score.
struct SevenSlotResult {
    std::array<bool, 7> counts{};
    double score = 0.0;
};
SevenSlotResult applySevenJudgeRule(const std::array<double, 7>& marks);
