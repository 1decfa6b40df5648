#include "SevenJudgeRule.h"

#include <cmath>

double roundTo10Decimals(double x) {
    return std::round(x * 1e10) / 1e10;
}

SevenSlotResult applySevenJudgeRule(const std::array<double, 7>& marks) {
    SevenSlotResult result;
    result.counts.fill(true);
    result.counts[0] = false;
    result.counts[6] = false;

    double middle = 0.0;
    for (int s = 1; s <= 5; ++s) middle += marks[s];
    double mean = roundTo10Decimals(middle / 5);
    double dLow = roundTo10Decimals(mean - marks[1]);
    double dHigh = roundTo10Decimals(marks[5] - mean);
    if (dHigh == dLow) {
        // Both ends of the middle five lie equally far from the mean: the average of all seven
        // decides, by moving the mean 0.01 towards it (upwards when they are equal).
        double all = 0.0;
        for (double mark : marks) all += mark;
        // Deliberately not rounded, unlike the mean: the binary sum decides. 7.1 7.5 8.2 8.4 8.9 9.5
        // 9.9 add up to just below 59.5, so the average lies below the mean 8.5 and the mean moves down.
        const double average7 = all / 7;
        mean += mean > average7 ? -0.01 : 0.01;
        dLow = mean - marks[1];
        dHigh = marks[5] - mean;
    }
    result.counts[dHigh >= dLow ? 5 : 1] = false;

    for (int s = 0; s < 7; ++s)
        if (result.counts[s])
            result.score += marks[s];
    return result;
}
