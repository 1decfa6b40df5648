#pragma once

#include "EventFixture.h"
#include "ProgramFolderFixture.h"

#include <QStringList>
#include <QVariantMap>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class ReportEngine;

// A program folder with a started data module, the shipped templates in "Report" and a
// realistic event.
class ReportTest : public ProgramFolderTest {
  protected:
    void SetUp() override;
    QString templatePath(const QString& name) const;
    // Makes the fixture event the data module's current event, with its groups read.
    void openFixtureEvent();

    EventFixture event;
};

// Runs a command and returns what it printed; empty when it failed.
QString runTool(const QString& program, const QStringList& arguments);
// The text of a PDF as pdftotext gives it, in reading order.
QString pdfText(const QString& file);
// pdfinfo's "Key: value" lines.
QString pdfInfo(const QString& file);

// Every shipped template with the variables its print action sets on the fixture event.
struct TemplateCase {
    const char* file;
    QVariantMap (*variables)(const EventFixture&);
    const char* expected;  // a text the first page must show
};
extern const std::vector<TemplateCase> kTemplates;

QVariantMap eventVars(const EventFixture& f);
QVariantMap groupVars(const EventFixture& f);
QVariantMap clubVars(const EventFixture& f);
QVariantMap idleClubVars(const EventFixture& f);
QVariantMap judgeVars(const EventFixture& f);
QVariantMap tieVars(const EventFixture& f);
