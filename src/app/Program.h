#pragma once

#include "app/u_Main.h"
#include "data/u_dm.h"

// The main window and the data module, created in this order. An error while the data module
// starts is shown in an error box and the start goes on: the window opens without usable data.
// When the database server named in kw.ini gives no connection, the local file is offered instead.
class Program {
  public:
    explicit Program(const QString& programFolder);

    Tdm dm;
    Tfrm_Main frm_Main;

  private:
    void start();
};
