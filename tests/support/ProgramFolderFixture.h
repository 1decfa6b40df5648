#pragma once

#include <gtest/gtest.h>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class Tdm;

// A fresh program folder for one test: the shipped creation script, and a data module that the
// test starts when it is ready (after writing kw.ini or placing an old database, say). When the
// tests run on the database server (KW_TEST_ENGINE=server), kw.ini names a new, empty database of
// the test cluster.
class ProgramFolderTest : public ::testing::Test {
  protected:
    ProgramFolderTest();
    ~ProgramFolderTest() override;

    QString path(const QString& relative = {}) const { return QDir(m_dir.path()).filePath(relative); }
    void writeFile(const QString& relative, const QByteArray& content) const;
    QByteArray readFile(const QString& relative) const;
    // For a test about the database file itself (its creation, backups, lock, upgrade of old files):
    // kw.ini names no server, whichever engine the run uses.
    void useDatabaseFile() const;
    // Creates the data module and runs its start-up sequence.
    Tdm& startDataModule();
    Tdm& dm() { return *m_dm; }
    void stopDataModule();
    // Statements of the test itself, on the data module's connection; exec gives the last new id.
    int exec(const QString& sql);
    QVariant scalar(const QString& sql);
    // The first column "x" of every row, joined by ",".
    QString column(const QString& sql);
    // Makes the database refuse a write with `message`: `event` as "insert on Wertung" or "update of
    // Platz on Teilnehmer", `condition` (optional) on the row ("new.id=3") or on the database.
    void refuseWrites(const QString& event, const QString& condition = {},
                      const QString& message = QStringLiteral("nein"));
    void allowWrites();

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tdm> m_dm;
    QString m_refusingTable;
};

// True when the tests of this run use the database server instead of the file.
bool testsRunOnServer();

// The creation script as shipped.
QString shippedCreationScript();
