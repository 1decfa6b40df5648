#pragma once

#include "ui/u_BaseForm.h"

class PictureBox;
class QLineEdit;
class RecordBinder;
class Tdm;

// Enters or changes a club and its emblem. Works on the club record its caller has put into insert
// or edit state; the caller posts it after an OK result and cancels it otherwise.
class Tfrm_Verein : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_Verein(Tdm& dm, QWidget* parent = nullptr);

    // Loads a picture file into the box; a file that is no picture is reported and changes nothing.
    void procBildOeffnen(const QString& fileName);
    void procBildEntfernen();
    PictureBox* picture() const { return img_Logo; }

    QLineEdit* edt_Ort = nullptr;
    QLineEdit* edt_Bezeichnung = nullptr;
    QLineEdit* edt_Ansprechpartner = nullptr;
    QLineEdit* edt_EMail = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void procOK();

    Tdm& m_dm;
    RecordBinder* m_binder;
    PictureBox* img_Logo;
    // The box holds an emblem (not the blank stand-in for none).
    bool m_hasLogo = false;
};
