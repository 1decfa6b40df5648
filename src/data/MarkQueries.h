#pragma once

#include <QString>
#include <QVariant>

class Query;
class Tdm;

// The questions of score entry about a group's marks and judges, and the lists the entry windows
// show. A list is set as the text of the window's query, closing it; the window opens it.
class MarkQueries {
  public:
    enum class Order { ByMark, ByNumber };

    explicit MarkQueries(Tdm& dm) : m_dm(dm) {}

    // How many judges judge the group.
    int judgeCount(int groupId);
    // Changes whenever a mark of the group is added, removed or changed.
    QVariant marksFingerprint(int groupId);
    // The highest round the group has marks for; 0 without marks.
    int highestRoundWithMarks(int groupId);
    // The judge as the entry window names it: the judge's number in the group, first name and
    // surname, the empty ones left out; empty when the judge does not judge the group.
    QString judgeOfGroup(int groupId, int judgeId);

    // The marks the judge gave in the round, best first or by start number.
    static void selectGroupMarks(Query& marks, int groupId, int round, int judgeId, Order order);
    // The rows the judge's marks of the round are entered into, by start number.
    static void selectMarksToEnter(Query& list, int groupId, int round, int judgeId);

  private:
    Tdm& m_dm;
};
