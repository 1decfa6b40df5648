#pragma once

#include "ui/u_BaseForm.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// "Mail senden": the user checks and edits one mail before it goes out. The caller fills the
// boxes, shows the dialog modally and reads them back with bSenden.
class Tfrm_MailSenden : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_MailSenden(QWidget* parent = nullptr);

    // Shows the text as lines: CR LF, a single LF and a single CR each break a line.
    void setText(const QString& text);
    // The lines of the text box, each ended by CR LF.
    QString text() const;
    void setAttachments(const QStringList& fileNames);

    QLineEdit* edt_An;
    QLineEdit* edt_Name;
    QLineEdit* edt_Von;
    QLineEdit* edt_Betreff;
    QPlainTextEdit* mem_Text;
    QListWidget* lst_Dateien;
    // True only when the user chose "E-Mail verschicken".
    bool bSenden = false;
};
