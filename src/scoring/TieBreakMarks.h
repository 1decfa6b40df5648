#pragma once

#include <QString>
#include <optional>

class Query;
class Tdm;

// One judge's tie-break mark, as its window shows it for a correction.
struct TieBreakMarkToCorrect {
    QString judge;  // first name and surname
    int place = 0;
    double mark = 0.0;
    QString dancer;  // first name and surname
};

// The questions of the tie-break windows, and the lists they show for a place's dance-off. A list is
// set as the text of the window's query, closing it; the window opens it. Replaced entries are never
// listed.
class TieBreakMarks {
  public:
    explicit TieBreakMarks(Tdm& dm) : m_dm(dm) {}

    // The judge's surname and first name, as the entry window's title shows them.
    QString judgeName(int judgeId);
    // The mark with its judge, place and dancer; empty when the mark no longer exists.
    std::optional<TieBreakMarkToCorrect> markToCorrect(int markId);

    // The group's judges in the order of their numbers.
    static void selectJudges(Query& judges, int groupId);
    // One row per entry of the place's repetition: its result over all judges in the round.
    static void selectResults(Query& view, int groupId, int place, int repetition, int round);
    // The judge's marks for the entries of the place's repetition in the round.
    static void selectJudgeMarks(Query& view, int groupId, int place, int repetition, int round, int judgeId);
    // The rows the judge's marks of the round are entered into, by start number.
    static void selectMarksToEnter(Query& list, int groupId, int place, int repetition, int round,
                                   int judgeId);

  private:
    Tdm& m_dm;
};
