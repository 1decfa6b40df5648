#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class RecordBinder;
class Tdm;

// "E-Mail Einstellungen Belege": the one row of mail settings. Read-only until "Datensatz
// bearbeiten"; the password is shown decrypted and masked and stored protected.
class Tfrm_SD_BelegEMail : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrm_SD_BelegEMail(Tdm& dm, QWidget* parent = nullptr);

    // Save and discard exactly when editing, edit exactly when not, the settings only while editing.
    void procUpdateButtons(bool bEditMode);
    void procBearbeiten();
    // False, after telling the user, when the row could not be stored; it then stays in editing.
    bool procSpeichern();
    void procVerwerfen();

    QComboBox* cbx_Priority = nullptr;
    QLineEdit* edt_Password = nullptr;

  protected:
    void done(int result) override;

  private:
    QGroupBox* group(const QString& title);
    void loadPassword();

    Tdm& m_dm;
    RecordBinder* m_binder;
    QWidget* m_settings = nullptr;
    QToolButton* sbtn_Edit = nullptr;
    QToolButton* sbtn_Save = nullptr;
    QToolButton* sbtn_Cancel = nullptr;
};
