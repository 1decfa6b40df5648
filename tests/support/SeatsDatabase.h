#pragma once

#include <QString>

// A new database of the test cluster with the program's schema, for several data modules (seats)
// to start on; returns its connection string.
QString createSeatsDatabase();
