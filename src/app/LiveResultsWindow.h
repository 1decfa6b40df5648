#pragma once

#include "ui/u_BaseForm.h"

class LiveResults;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class Tdm;

// The settings of the live results: on or off, port and network; while on, the address to type and
// its QR code, a sheet with it to print, and the pages saved as files for the club's website.
class LiveResultsWindow : public Tfrm_BaseForm {
    Q_OBJECT
  public:
    LiveResultsWindow(Tdm& dm, LiveResults& live, QWidget* parent = nullptr);

    void procApply();
    void procPrintQrCode();
    void procSavePages();

  private:
    void showAddress();
    QString eventTitle() const;
    Tdm& m_dm;
    LiveResults& m_live;
    QCheckBox* cbx_Aktiv = nullptr;
    QSpinBox* edt_Port = nullptr;
    QComboBox* cbx_Netzwerk = nullptr;
    QCheckBox* cbx_Anzeigetafel = nullptr;
    QLabel* lbl_Adresse = nullptr;
    QLabel* img_QrCode = nullptr;
    QPushButton* btn_Drucken = nullptr;
};
