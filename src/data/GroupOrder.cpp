/*
 * Works on the cursor of the shared group table and writes through the shared query, so the table
 * is refreshed after a change made by SQL. Moving swaps two Sort values and leaves the other
 * groups alone.
 */
#include "GroupOrder.h"

#include "Participants.h"
#include "u_dm.h"

void GroupOrder::insertGroup() {
    m_dm.tbl_Gruppe.insert();
    m_dm.tbl_Gruppe.setValue(QStringLiteral("Durchgaenge"), 1);
}

bool GroupOrder::moveGroup(Direction direction) {
    Table& groups = m_dm.tbl_Gruppe;
    if (!groups.isOpen() || groups.recNo() < 0)
        return false;
    const bool up = direction == Direction::Up;
    const int neighbour = groups.recNo() + (up ? -1 : 1);
    if (neighbour < 0 || neighbour >= groups.recordCount())
        return false;
    const QVariant id = groups.value(QStringLiteral("id"));
    const QVariant sort = groups.value(QStringLiteral("Sort"));
    if (up)
        groups.prior();
    else
        groups.next();
    const QVariant neighbourId = groups.value(QStringLiteral("id"));
    const QVariant neighbourSort = groups.value(QStringLiteral("Sort"));
    // A missing Sort is written back as NULL, since toInt() would turn it into 0 and give the
    // group a real place.
    const auto number = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("NULL") : QString::number(v.toInt());
    };
    // Moving group 7 (Sort 3) below group 9 (Sort 4) gives 9 the 3 and 7 the 4.
    m_dm.qry.execSql(
        QStringLiteral("update Gruppe set Sort=%1 where id=%2;\nupdate Gruppe set Sort=%3 where id=%4;")
            .arg(number(sort), number(neighbourId), number(neighbourSort), number(id)));
    groups.refresh();
    return true;
}

bool GroupOrder::deleteGroup() {
    Table& groups = m_dm.tbl_Gruppe;
    if (!groups.isOpen() || groups.recNo() < 0)
        return false;
    const int id = groups.value(QStringLiteral("id")).toInt();
    if (Participants(m_dm).participantCount(id) >= 1)
        return false;
    // Assignments and group go in one transaction, so a failure between them leaves the group with
    // its judges.
    Transaction transaction(m_dm.Db);
    m_dm.qry.execSql(QStringLiteral("delete from Gruppe_Richter where Gruppe_id=%1").arg(id));
    groups.remove();
    transaction.commit();
    groups.refresh();
    return true;
}
