#pragma once

#include <QDialog>

class Database;
class QComboBox;

// Asks which event, and when the template needs one, which of its groups a preview is built for.
// Reading the events throws SqlError; a failure to read the groups is shown.
class PreviewChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    PreviewChoiceDialog(const Database& db, bool withGroup, QWidget* parent = nullptr);

    // Chooses these when the lists hold them.
    void preselect(int eventId, int groupId);
    int eventId() const;
    // 0 when the event has no groups or none is asked for.
    int groupId() const;

    QComboBox* cbx_Veranstaltung = nullptr;
    QComboBox* cbx_Gruppe = nullptr;

  private:
    void fillGroups();

    const Database& m_db;
};
