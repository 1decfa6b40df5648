#pragma once

class Database;

// Keeps the evaluation of a group apart from the stores of its marks on other seats of a database
// server: stores stand beside each other, an evaluation (or the making of the group's mark rows)
// waits until the running stores are done and holds new ones back until it is done. Each call
// lasts until the running unit of work ends; on the file it costs nothing.
namespace GroupLock {

void forEvaluation(Database& db, int groupId);
void forMarks(Database& db, int groupId);

}  // namespace GroupLock
