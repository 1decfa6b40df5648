#pragma once

class Database;
class QWidget;

// "Meldungen einlesen": reads the returned forms the user chooses, one or several at once, asking
// once for each column heading the forms' fields are not known by, and shows what entering them
// would do, club by club. A form that cannot be read is named and left out.
class EntryImportRun {
  public:
    // `clubId` is the club of the rows that name none.
    EntryImportRun(Database& db, int eventId, int clubId, QWidget* window)
        : m_db(db), m_eventId(eventId), m_clubId(clubId), m_window(window) {}
    void run();

  private:
    Database& m_db;
    int m_eventId;
    int m_clubId;
    QWidget* m_window;
};
