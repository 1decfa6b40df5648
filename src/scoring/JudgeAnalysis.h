#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

class Database;

// Quartiles and range of a judge's deviations, as a box of the chart draws them.
struct DeviationBox {
    double minimum = 0.0;
    double lowerQuartile = 0.0;
    double median = 0.0;
    double upperQuartile = 0.0;
    double maximum = 0.0;
};

// How one judge marked: every figure with the number of marks behind it.
struct JudgeFigures {
    qint64 judgeId = 0;
    int number = 0;  // the judge's number in the event or group; 0 when it has none
    QString name;
    QString surname;    // where a short label is wanted; the first name for a judge without surname
    qint64 clubId = 0;  // 0 for a judge without a club
    QString club;

    int marks = 0;
    double meanMark = 0.0;
    // Own mark minus the mean of the other judges' marks for the same dancer and round, for every
    // mark that at least one other judge's mark stands beside.
    std::vector<double> deviations;
    double meanDeviation = 0.0;
    // Marks that the seven- or six-judge rule does not count.
    int dropped = 0;
    // Spearman's rho of the judge's order of the dancers against the other judges' order, the mean
    // over the groups where both orders are defined, and how many groups those are.
    std::optional<double> rankAgreement;
    int rankGroups = 0;
    // Deviations on dancers of the judge's own club, and on all other dancers.
    int ownClubMarks = 0;
    double ownClubDeviation = 0.0;
    int otherClubMarks = 0;
    double otherClubDeviation = 0.0;

    bool hasClub() const { return clubId > 0; }
    // The own-club figures are shown from this many marks on.
    static constexpr int kMinOwnClubMarks = 5;
    bool ownClubShown() const { return hasClub() && ownClubMarks >= kMinOwnClubMarks; }
    double droppedShare() const { return marks > 0 ? double(dropped) / marks : 0.0; }
    std::optional<DeviationBox> box() const;
};

// The figures of every judge of an event, or of one group, from the entered marks of the dancers
// who did not withdraw; tie-break marks take no part.
struct JudgeAnalysis {
    std::vector<JudgeFigures> judges;  // by judge number, then name
    int groups = 0;                    // groups with marks
    int dancers = 0;                   // dancers with marks
    int marks = 0;

    struct Group {
        int id = 0;
        QString name;
    };
    // The groups of the event in their order, to choose one from.
    static std::vector<Group> groupsOf(Database& db, int eventId);

    static JudgeAnalysis forEvent(Database& db, int eventId);
    static JudgeAnalysis forGroup(Database& db, int groupId);

    // The figures as the window and the printed list show them, German number format.
    static QString markText(double value);       // "8,53"
    static QString deviationText(double value);  // "+0,25", "-0,10"
    static QString shareText(double share);      // "14,3 %"
    static QString rankText(const JudgeFigures& judge);
    // "+0,40 (12)" beside "-0,05 (88)"; "zu wenige Wertungen" below the minimum; empty without club.
    static QString ownClubText(const JudgeFigures& judge);
    static QString otherClubText(const JudgeFigures& judge);
    // A judge's line: number, name, club, marks, mean, deviation, dropped share, rank agreement,
    // own club, other clubs; the figures empty for a judge without marks.
    static QStringList rowTexts(const JudgeFigures& judge);
    // "Grundlage: 20 Wertungen für 8 Teilnehmer in 2 Gruppen"
    static QString basisText(const JudgeAnalysis& analysis);
    // What each figure is, beneath the table.
    static QString explanation();

    // Puts the figures, what they cover, the explanation and the chart's picture (PNG) where the
    // template "Richteranalyse" reads them: the work tables `JudgeAnalysisRow` and
    // `JudgeAnalysisInfo`, emptied and refilled on every call.
    void storeForReport(Database& db, const QString& scope, const QByteArray& chartPng) const;
};
