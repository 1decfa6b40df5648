#include "CompetitionBuilder.h"
#include "ScoringFixture.h"
#include "data/u_dm.h"
#include "scoring/JudgeAnalysis.h"

#include <QDate>
#include <cmath>

namespace {

// Spearman's rho of the hand computations below: sqrt(0.4) for 3/sqrt(5*4.5), sqrt(0.1) for
// 1.5/sqrt(4.5*5).
const double kRhoTieOnPanel = std::sqrt(0.4);
const double kRhoTieOnOwn = std::sqrt(0.1);

struct Expected {
    const char* name;
    int number;
    int marks;
    double meanMark;
    double meanDeviation;
    int dropped;
    std::optional<double> rho;
    int rankGroups;
    QString ownClub;
    QString otherClubs;
};

const JudgeFigures& judgeNamed(const JudgeAnalysis& analysis, const QString& name) {
    for (const JudgeFigures& j : analysis.judges)
        if (j.name == name)
            return j;
    throw std::runtime_error("no judge " + name.toStdString());
}

void expectTable(const JudgeAnalysis& analysis, const std::vector<Expected>& table) {
    ASSERT_EQ(analysis.judges.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const Expected& e = table[i];
        const JudgeFigures& j = analysis.judges[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(j.name, QString::fromUtf8(e.name));
        EXPECT_EQ(j.number, e.number);
        EXPECT_EQ(j.marks, e.marks);
        EXPECT_NEAR(j.meanMark, e.meanMark, 1e-9);
        EXPECT_NEAR(j.meanDeviation, e.meanDeviation, 1e-9);
        EXPECT_EQ(j.dropped, e.dropped);
        ASSERT_EQ(j.rankAgreement.has_value(), e.rho.has_value());
        if (e.rho) {
            EXPECT_NEAR(*j.rankAgreement, *e.rho, 1e-9);
        }
        EXPECT_EQ(j.rankGroups, e.rankGroups);
        EXPECT_EQ(JudgeAnalysis::ownClubText(j), e.ownClub);
        EXPECT_EQ(JudgeAnalysis::otherClubText(j), e.otherClubs);
    }
}

}  // namespace

// Two groups of an event judged by Huber (club A), Moser (club B) and Wimmer (no club), one round.
//
// Group 1, marks Huber / Moser / Wimmer, and each mark's deviation from the mean of the two others:
//   D1 (A)  8.0 / 7.0 / 7.5   Huber 8.0-7.25=+0.75  Moser 7.0-7.75=-0.75  Wimmer 7.5-7.5= 0
//   D2 (A)  7.0 / 7.0 / 8.0         7.0-7.5 =-0.5         7.0-7.5 =-0.5          8.0-7.0=+1.0
//   D3 (B)  9.0 / 8.0 / 8.5         9.0-8.25=+0.75        8.0-8.75=-0.75         8.5-8.5= 0
//   D4 (B)  6.0 / 7.5 / 7.0         6.0-7.25=-1.25        7.5-6.5 =+1.0          7.0-6.75=+0.25
//   withdrawn (A) 9.9 / 5.0 / 5.0, and a tie-break of D1 marked 10.0 / 1.0 / 1.0: both left out.
// Ranks, ascending (ties share the mean rank):
//   Huber  own (D1..D4) 3,2,4,1    others 1.5,3,4,1.5  rho = 3/sqrt(5*4.5)   = sqrt(0.4)
//   Moser  own 1.5,1.5,4,3         others 3,2,4,1      rho = 1.5/sqrt(4.5*5) = sqrt(0.1)
//   Wimmer own 2,3,4,1             others 3,2,4,1      rho = 4/sqrt(5*5)     = 0.8
//
// Group 2: Moser sits on the group but has not marked (his rows are still the empty 0.0 rows).
//   E1 (A)  8.0 / - / 8.5   Huber -0.5  Wimmer +0.5
//   E2 (B)  7.5 / - / 7.0         +0.5         -0.5
//   E3 (A)  9.0 / - / 9.5         -0.5         +0.5
//   E4 (A)  8.5 / - / 8.0         +0.5         -0.5
//   Huber own 2,1,4,3, others 3,1,4,2: rho = 4/5 = 0.8; Wimmer the same.
//
// Over the event:
//   Huber  8 marks, 63/8 = 7.875, deviations -0.25/8 = -0.03125, rho (sqrt(0.4)+0.8)/2 over 2 groups;
//          own club A: D1,D2,E1,E3,E4 = +0.75-0.5-0.5-0.5+0.5 = -0.25/5 = -0.05; others D3,D4,E2 = 0/3
//   Moser  4 marks, 29.5/4 = 7.375, -1.0/4 = -0.25, rho sqrt(0.1) over 1 group; own club B: 2 marks
//   Wimmer 8 marks, 64/8 = 8.0, +1.25/8 = 0.15625, rho 0.8 over 2 groups; no club
class JudgeAnalysisTest : public ScoringTest {
  protected:
    void SetUp() override {
        ScoringTest::SetUp();
        CompetitionBuilder build(dm().Db);
        const int clubA = build.club(QStringLiteral("Oberau"), QStringLiteral("D'Oberauer"));
        const int clubB = build.club(QStringLiteral("Unterau"), QStringLiteral("D'Unterauer"));
        event = build.event(QStringLiteral("Gaufest"), QDate(2026, 5, 1), QStringLiteral("Oberau"), clubA);
        huber = build.judge(QStringLiteral("Huber"), QStringLiteral("Sepp"), clubA);
        moser = build.judge(QStringLiteral("Moser"), QStringLiteral("Vroni"), clubB);
        wimmer = build.judge(QStringLiteral("Wimmer"), QStringLiteral("Toni"));
        const int judges[] = {huber, moser, wimmer};
        for (int nr = 1; nr <= 3; ++nr) build.eventJudge(event, judges[nr - 1], nr);

        group1 = build.group(event, QStringLiteral("Buam"));
        group2 = build.group(event, QStringLiteral("Madln"));
        for (int group : {group1, group2})
            for (int nr = 1; nr <= 3; ++nr) build.groupJudge(group, judges[nr - 1], nr);

        const auto dancer = [&](int group, int nr, int club, std::vector<double> marks,
                                bool withdrawn = false) {
            const int id = build.dancer(group, nr, QStringLiteral("Tänzer%1").arg(nr), QStringLiteral("Hias"),
                                        club, withdrawn);
            for (size_t j = 0; j < marks.size(); ++j) build.mark(judges[j], id, 1, marks[j]);
            return id;
        };
        const int d1 = dancer(group1, 1, clubA, {8.0, 7.0, 7.5});
        dancer(group1, 2, clubA, {7.0, 7.0, 8.0});
        dancer(group1, 3, clubB, {9.0, 8.0, 8.5});
        dancer(group1, 4, clubB, {6.0, 7.5, 7.0});
        dancer(group1, 5, clubA, {9.9, 5.0, 5.0}, true);
        const int entry = build.tieBreakEntry(d1, 1, 1);
        for (int j = 0; j < 3; ++j) build.tieBreakMark(judges[j], entry, 1, j == 0 ? 10.0 : 1.0);

        dancer(group2, 1, clubA, {8.0, 0.0, 8.5});
        dancer(group2, 2, clubB, {7.5, 0.0, 7.0});
        dancer(group2, 3, clubA, {9.0, 0.0, 9.5});
        dancer(group2, 4, clubA, {8.5, 0.0, 8.0});
    }

    int event = 0, group1 = 0, group2 = 0;
    int huber = 0, moser = 0, wimmer = 0;
};

TEST_F(JudgeAnalysisTest, EventFiguresMatchTheHandComputation) {
    const JudgeAnalysis analysis = JudgeAnalysis::forEvent(dm().Db, event);
    expectTable(analysis, {{"Sepp Huber", 1, 8, 7.875, -0.03125, 0, (kRhoTieOnPanel + 0.8) / 2, 2,
                            "-0,05 (5)", "0,00 (3)"},
                           {"Vroni Moser", 2, 4, 7.375, -0.25, 0, kRhoTieOnOwn, 1, "zu wenige Wertungen", ""},
                           {"Toni Wimmer", 3, 8, 8.0, 0.15625, 0, 0.8, 2, "", ""}});
    EXPECT_EQ(analysis.groups, 2);
    EXPECT_EQ(analysis.dancers, 8);
    EXPECT_EQ(analysis.marks, 20);
}

TEST_F(JudgeAnalysisTest, AJudgeWithoutMarksInTheGroupHasNoFigures) {
    const JudgeAnalysis analysis = JudgeAnalysis::forGroup(dm().Db, group2);
    // Huber's own club: only E1, E3, E4 in this group.
    expectTable(analysis, {{"Sepp Huber", 1, 4, 8.25, 0.0, 0, 0.8, 1, "zu wenige Wertungen", ""},
                           {"Vroni Moser", 2, 0, 0.0, 0.0, 0, std::nullopt, 0, "zu wenige Wertungen", ""},
                           {"Toni Wimmer", 3, 4, 8.25, 0.0, 0, 0.8, 1, "", ""}});
    EXPECT_FALSE(judgeNamed(analysis, QStringLiteral("Vroni Moser")).box());
}

TEST_F(JudgeAnalysisTest, DeviationBoxHasQuartilesOfTheDeviations) {
    // Wimmer's deviations sorted: -0.5 -0.5 0 0 0.25 0.5 0.5 1.0; quartiles interpolated at
    // positions 1.75, 3.5 and 5.25.
    const JudgeAnalysis analysis = JudgeAnalysis::forEvent(dm().Db, event);
    const std::optional<DeviationBox> box = judgeNamed(analysis, QStringLiteral("Toni Wimmer")).box();
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->minimum, -0.5, 1e-9);
    EXPECT_NEAR(box->lowerQuartile, -0.125, 1e-9);
    EXPECT_NEAR(box->median, 0.125, 1e-9);
    EXPECT_NEAR(box->upperQuartile, 0.5, 1e-9);
    EXPECT_NEAR(box->maximum, 1.0, 1e-9);
}

TEST_F(JudgeAnalysisTest, ReportTablesHoldTheShownTexts) {
    const JudgeAnalysis analysis = JudgeAnalysis::forEvent(dm().Db, event);
    analysis.storeForReport(dm().Db, QStringLiteral("alle Gruppen"), QByteArray("png"));
    analysis.storeForReport(dm().Db, QStringLiteral("alle Gruppen"), QByteArray("png"));  // replaces
    EXPECT_EQ(column(QStringLiteral(
                  "select Richter||'|'||Mittel||'|'||Abweichung||'|'||Gestrichen||'|'||Rang||'|'||"
                  "COALESCE(EigenerVerein,'') as x from JudgeAnalysisRow order by Pos")),
              QStringLiteral("Sepp Huber|7,88|-0,03|0,0 %|0,72 (2)|-0,05 (5),"
                             "Vroni Moser|7,38|-0,25|0,0 %|0,32 (1)|zu wenige Wertungen,"
                             "Toni Wimmer|8,00|+0,16|0,0 %|0,80 (2)|"));
    EXPECT_EQ(column(QStringLiteral("select Umfang||'|'||Grundlage||'|'||length(Diagramm) as x "
                                    "from JudgeAnalysisInfo")),
              QStringLiteral("alle Gruppen|Grundlage: 20 Wertungen für 8 Teilnehmer in 2 Gruppen|3"));
}

// The rule's dropped marks, counted per judge, are the marks an evaluation stores as not counting:
// a seven-judge group and a six-judge group of two rounds.
TEST_F(ScoringTest, JudgeAnalysisDroppedMarksAreTheStoredNotCountingMarks) {
    const int event = addEvent();
    const int seven = addGroup(event, 7);
    const int six = addGroup(event, 6, 2);
    const std::vector<std::vector<double>> marks = {{8.0, 8.5, 9.0, 9.0, 9.5, 9.5, 10.0},
                                                    {6.0, 8.5, 8.5, 9.0, 9.5, 9.5, 9.8},
                                                    {8.5, 8.5, 8.5, 9.0, 9.5, 9.5, 10.0},
                                                    {7.0, 7.2, 7.4, 9.9, 8.1, 8.0, 7.7}};
    for (size_t p = 0; p < marks.size(); ++p) {
        addMarks(seven, addParticipant(seven, int(p) + 1), marks[p]);
        const int dancer = addParticipant(six, int(p) + 1);
        addMarks(six, dancer, {marks[p].begin(), marks[p].begin() + 6});
        addMarks(six, dancer, {marks[p].rbegin(), marks[p].rbegin() + 6}, 2);
    }
    dm().procAuswertung(seven);
    dm().procAuswertung(six);

    int dropped = 0;
    for (int group : {seven, six}) {
        const JudgeAnalysis analysis = JudgeAnalysis::forGroup(dm().Db, group);
        for (const JudgeFigures& j : analysis.judges) {
            SCOPED_TRACE(j.judgeId);
            EXPECT_EQ(j.dropped, scalar(QStringLiteral("select count(*) from Wertung where Richter_id=%1 and "
                                                       "gewertet=False")
                                            .arg(j.judgeId))
                                     .toInt());
            dropped += j.dropped;
        }
    }
    // Three of seven marks per dancer, two of six judges with both their rounds per dancer.
    EXPECT_EQ(dropped, 4 * 3 + 4 * 2 * 2);
}
