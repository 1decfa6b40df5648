#include "GroupLock.h"

#include "platform/sql/Database.h"

namespace {

// The first number of the lock's name: what kind of thing the second number names.
constexpr int kGroupSpace = 1;

}  // namespace

namespace GroupLock {

void forEvaluation(Database& db, int groupId) {
    db.lockUntilUnitEnds(kGroupSpace, groupId, false);
}

void forMarks(Database& db, int groupId) {
    db.lockUntilUnitEnds(kGroupSpace, groupId, true);
}

}  // namespace GroupLock
