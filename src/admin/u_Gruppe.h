#pragma once

#include "ui/u_BaseForm.h"

class DataGrid;
class QLineEdit;
class QToolButton;
class RecordBinder;
class Tdm;

// Creates or changes the data module's current group of the current event, and gives it its
// judges, drawn from the judges of the event. Refuses to close while the group is being edited.
class Tfrm_Gruppe : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_Gruppe(Tdm& dm, QWidget* parent = nullptr);

    // Set while a new group is being discarded, so that the window closes afterwards.
    bool bEnde = false;

    // Fields open for editing (bEdit) or the judges open for changes, never both.
    void procUpdateButtons(bool bEdit);
    void UpdateRichter();

    void procBearbeiten();
    void procSpeichern();
    void procVerwerfen();
    void procRichterSuchen();
    void procRichterEntfernen();
    void procAlleRichter();
    void procDurchnummerieren();
    void procRichterNr();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

  private:
    QWidget* buildFields();
    int groupId() const;
    int eventId() const;

    Tdm& m_dm;
    RecordBinder* m_binder;
    QWidget* m_fields = nullptr;
    QWidget* m_richter = nullptr;
    QLineEdit* edt_Bezeichnung = nullptr;
    QToolButton* sbtn_Edit = nullptr;
    QToolButton* sbtn_Save = nullptr;
    QToolButton* sbtn_Cancel = nullptr;
    DataGrid* grd_Richter = nullptr;
};
