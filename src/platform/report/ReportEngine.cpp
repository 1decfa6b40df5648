/*
 * Runs one report from template to output: a template is loaded, its variables are set, and
 * prepareReport() hands both to ReportLayout together with the database its alias leads to. The
 * pages that come back are kept until they are replaced, appended to, saved or exported. Template
 * and prepared pages live apart, so pages loaded with loadPrepared() can be exported with no
 * template at all. A failure while building becomes text in m_lastError and a call of
 * buildFailed(), whereas loading, saving and exporting throw.
 */
#include "ReportEngine.h"

#include "ReportError.h"
#include "ReportLayout.h"
#include "ReportModel.h"
#include "ReportXml.h"
#include "platform/desktop/IniFile.h"
#include "platform/desktop/ProgramFolder.h"
#include "platform/sql/Database.h"
#include "platform/sql/SqlError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

ReportEngine::ReportEngine(Database& database, const QString& programFolder)
    : m_database(database), m_programFolder(programFolder) {}

ReportEngine::~ReportEngine() = default;

void ReportEngine::loadFromFile(const QString& path) {
    // Emptied before the file is touched, so that a failed load cannot leave the former template
    // with a new name. The new one stays in a local pointer until its variables are collected.
    m_template.reset();
    m_fileName.clear();
    m_variables.clear();
    m_pdfOptions = PdfExportOptions();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden. %2")
                              .arg(QDir::toNativeSeparators(path),
                                   file.exists()
                                       ? QStringLiteral("Zugriff verweigert.")
                                       : QStringLiteral("Das System kann die Datei nicht finden.")));
    std::unique_ptr<ReportTemplate> report = ReportXml::read(file.readAll());
    // The template's own values serve as defaults; setVariable() called after loading overrides
    // them, called before it is lost.
    for (const ReportVariable* variable : report->items<ReportVariable>())
        m_variables.insert(variable->objectName(), variable->value());
    m_template = std::move(report);
    m_fileName = path;
}

void ReportEngine::clear() {
    m_template.reset();
    m_fileName.clear();
    m_variables.clear();
    m_prepared.clear();
    m_pdfOptions = PdfExportOptions();
}

void ReportEngine::setVariable(const QString& name, const QVariant& value) {
    // A variable keeps the spelling the template gives it, as SQL parameters are matched by it.
    for (auto it = m_variables.begin(); it != m_variables.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    }
    m_variables.insert(name, value);
}

QVariant ReportEngine::variable(const QString& name) const {
    for (auto it = m_variables.begin(); it != m_variables.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

double ReportEngine::zoomForPpi(double ppi) {
    // 96 gives 1 + 0.5 = 1.5, 120 gives 1.25, rounded to 1, so 1.5 again, and 144 gives 1.5,
    // rounded to 2, so 2.5.
    return std::nearbyint(ppi / 96.0) + 0.5;
}

bool ReportEngine::prepareReport(bool clearLastReport) {
    m_previewZoom = zoomForPpi(ppi());
    m_lastError.clear();
    if (!m_template) {
        m_lastError = QStringLiteral("Es ist keine Vorlage geladen.");
        buildFailed(m_lastError);
        return false;
    }
    try {
        // Looking up the database stays inside the try block, since it can throw both kinds of
        // error. The pages are built into a local and moved over only when complete, which keeps
        // the former ones when a later record fails.
        ReportLayout::Input input;
        input.report = m_template.get();
        input.database = &databaseFor(*m_template);
        input.variables = m_variables;
        input.programFolder = m_programFolder;
        input.printTime = m_printTime.isValid() ? m_printTime : QDateTime::currentDateTime();
        PreparedReport pages = ReportLayout::run(input);
        if (clearLastReport)
            m_prepared = std::move(pages);
        else
            m_prepared.append(std::move(pages));
        return true;
    } catch (const ReportError& e) {
        m_lastError = e.text();
    } catch (const SqlError& e) {
        m_lastError = e.text();
    }
    // Failures of the run get the template's file name in front, without its folder, so the user
    // can tell which report is meant.
    m_lastError = QStringLiteral("%1: %2").arg(QFileInfo(m_fileName).fileName(), m_lastError);
    buildFailed(m_lastError);
    return false;
}

// The alias names the database in ads.ini: a file ("path;D") or a database server ("connection;S").
// When that is the program's own file the program's connection serves, since a second one on the
// same file is refused; a server is reached through the program's connection to it, which holds
// the password.
Database& ReportEngine::databaseFor(const ReportTemplate& report) {
    const IniFile ads(ProgramFolder::settingsFile(m_programFolder, QStringLiteral("ads.ini")));
    const QString alias =
        ads.readString(QStringLiteral("Databases"), report.connection(), QString()).trimmed();
    if (alias.endsWith(QLatin1String(";S"))) {
        if (!m_database.isServer())
            throw ReportError(
                QStringLiteral("Die Datenbank „%1“ liegt auf einem Datenbankserver, mit dem keine "
                               "Verbindung besteht.")
                    .arg(report.connection()));
        return m_database;
    }
    const QString path = QDir::fromNativeSeparators(alias.section(QLatin1Char(';'), 0, 0).trimmed());
    if (path.isEmpty() && m_database.isOpen())
        return m_database;
    if (path.isEmpty())
        throw ReportError(
            QStringLiteral("Die Datenbank „%1“ ist nicht angemeldet (ads.ini).").arg(report.connection()));
    // Canonical paths are compared, so that links, relative parts and different spellings of one
    // file do not lead to a second connection.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A missing file has no canonical path, nor has a server connection: neither is the program's file.
    if (m_database.isOpen() && !canonical.isEmpty() &&
        canonical == QFileInfo(m_database.path()).canonicalFilePath())
        return m_database;
    // The engine's own connection is kept between runs and replaced only when a template names
    // another file. The returned reference therefore holds until the next call that switches
    // files.
    if (!m_ownDatabase || QFileInfo(m_ownDatabase->path()).canonicalFilePath() != canonical) {
        m_ownDatabase = std::make_unique<Database>();
        m_ownDatabase->open(path);
    }
    return *m_ownDatabase;
}

void ReportEngine::savePrepared(const QString& fileName) const {
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed write
    // leaves an existing report untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !m_prepared.write(file) || !file.commit())
        throw ReportError(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.")
                              .arg(QDir::toNativeSeparators(fileName)));
}

void ReportEngine::loadPrepared(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden.")
                              .arg(QDir::toNativeSeparators(fileName)));
    if (!m_prepared.read(file))
        throw ReportError(QStringLiteral("Die Datei „%1“ ist kein gespeicherter Bericht.")
                              .arg(QDir::toNativeSeparators(fileName)));
}

QString ReportEngine::pdfFilePath() const {
    // QDir::filePath() returns an absolute name unchanged and puts the folder in front of a
    // relative one.
    return QDir(m_programFolder).filePath(m_pdfOptions.fileName);
}

void ReportEngine::exportPdf() {
    // Worked on as a copy, so that the resolved path and the template's title do not stay in the
    // caller's options for the next report.
    PdfExportOptions options = m_pdfOptions;
    options.fileName = pdfFilePath();
    if (options.title.isEmpty() && m_template)
        options.title = m_template->title();
    PdfExport::write(m_prepared, options);
}
