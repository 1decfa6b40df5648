#pragma once

#include <QString>

class ClubDocuments;
class QWidget;
class Tdm;

// "Meldebogen erstellen": writes the event's entry forms, for the marked club, one for each club,
// or one for all clubs with a club column, as .xlsx or .ods; the forms of the clubs can go out
// through the club mail run instead.
class EntryFormRun {
  public:
    // `documents` mails the forms; without it they are only written.
    EntryFormRun(Tdm& dm, ClubDocuments* documents, QWidget* window)
        : m_dm(dm), m_documents(documents), m_window(window) {}
    void run();

    static const QString kMarkedClub;
    static const QString kEachClub;
    static const QString kAllClubs;
    static const QString kMailMarkedClub;
    static const QString kMailEachClub;

  private:
    Tdm& m_dm;
    ClubDocuments* m_documents;
    QWidget* m_window;
};
