#pragma once

#include "PreparedReport.h"

#include <QDateTime>
#include <QVariantMap>

class Database;
class ReportTemplate;

// Runs a template against the database and lays its bands out on pages.
class ReportLayout {
  public:
    struct Input {
        const ReportTemplate* report = nullptr;
        Database* database = nullptr;
        QVariantMap variables;
        QString programFolder;  // pictures named by file are found here
        QDateTime printTime;    // [Date] and [Time]
    };
    // Throws ReportError or SqlError with the text the user sees.
    static PreparedReport run(const Input& input);
};
