#pragma once

#include "ui/u_BaseForm.h"

#include <memory>

class ClubDocuments;
class DataGrid;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QToolButton;
class QWidget;
class RecordBinder;
class ReportRunner;
class Tdm;

// Creates or changes the data module's current event: its details and fees, its judges with their
// numbers, and its clubs. Refuses to close while the event's fields are being edited.
class Tfrm_Veranstaltung : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_Veranstaltung(Tdm& dm, QWidget* parent = nullptr);
    ~Tfrm_Veranstaltung() override;
    // The report component the club documents run on; without it their buttons do nothing.
    void setReportRunner(ReportRunner& runner);
    ClubDocuments* documents() const { return m_documents.get(); }

    // Fields open for editing (bEdit) or judges and clubs open for changes; a locked event that
    // is not being inserted allows neither.
    void procUpdateButtons(bool bEdit);
    void procUpdateRichterListe();
    void procUpdateVereinListe();

    void procDatenAendern();
    void procSpeichern();
    void procVerwerfen();
    void procRichterNeu();
    void procRichterSuchen();
    void procRichterEntfernen();
    void procRichterBearbeiten();
    void procVereinNeu();
    void procVereinSuchen();
    void procVereinEntfernen();
    void procVereinBearbeiten();
    // Writes or mails the event's entry forms, asking which, the closing date and the file.
    void procMeldebogenErstellen();
    // Reads returned entry forms, the marked club's where a form names no club, and shows what
    // entering them would do.
    void procMeldungenEinlesen();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    QWidget* buildFields();
    QWidget* buildListenDruck();
    QWidget* buildList(const QString& caption, DataGrid* grid, const QList<QToolButton*>& buttons);
    void fillVeranstalter();
    int eventId() const;
    // Shows the judge-number warning when the number is now used twice in the event.
    void checkRichterNr(int nr);

    Tdm& m_dm;
    RecordBinder* m_binder;
    QWidget* m_fields = nullptr;
    QLineEdit* edt_Bezeichnung = nullptr;
    QComboBox* cbx_Veranstalter = nullptr;
    QDoubleSpinBox* edt_MarkMin = nullptr;
    QDoubleSpinBox* edt_MarkMax = nullptr;
    QToolButton* sbtn_Edit = nullptr;
    QToolButton* sbtn_Save = nullptr;
    QToolButton* sbtn_Cancel = nullptr;
    QWidget* m_richter = nullptr;
    QList<QToolButton*> m_vereinButtons;
    QWidget* bar_Vereine = nullptr;
    DataGrid* grd_Richter = nullptr;
    DataGrid* grd_Vereine = nullptr;
    QCheckBox* chk_AlleVereine = nullptr;
    std::unique_ptr<ClubDocuments> m_documents;
    ReportRunner* m_runner = nullptr;
};
