#include "MarkRange.h"

#include "platform/sql/Statement.h"
#include "u_dm.h"

bool MarkRange::contains(double mark) const {
    // Marks and ends carry one decimal; the margin keeps binary rounding from refusing an end itself.
    constexpr double kMargin = 1e-9;
    return mark >= min - kMargin && mark <= max + kMargin;
}

MarkRange MarkRange::ofGroup(Tdm& dm, int groupId) {
    MarkRange range;
    Statement read(dm.Db, QStringLiteral("select COALESCE(v.MarkMin,0), COALESCE(v.MarkMax,10) "
                                         "from Veranstaltung v, Gruppe g "
                                         "where v.id=g.Veranstaltung_id and g.id=%1")
                              .arg(groupId));
    if (read.step()) {
        range.min = read.value(0).toDouble();
        range.max = read.value(1).toDouble();
    }
    return range;
}
