#pragma once

#include "ui/u_BaseForm.h"

class DataGrid;
class Tdm;

// "Gesendete Mails": every logged mail, oldest first, read-only.
class Tfrm_MailsSent : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    explicit Tfrm_MailsSent(Tdm& dm, QWidget* parent = nullptr);

    DataGrid* grd_Mails;
};
