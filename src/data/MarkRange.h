#pragma once

class Tdm;

// The marks an event takes as plausible, both ends included. A mark outside is most often a
// forgotten comma ("83" for 8,3) and is stored only when the operator insists.
struct MarkRange {
    double min = 0;
    double max = 10;

    bool contains(double mark) const;

    // The range of the event the group belongs to; an empty end counts as its usual value.
    static MarkRange ofGroup(Tdm& dm, int groupId);
};
