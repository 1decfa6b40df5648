#pragma once

#include <QColor>
#include <QWidget>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QToolButton;
class Tdm;

// The operator's companion to the scoreboard, kept on the main screen: switches the scoreboard's
// panels, steps through the participants, closes it, and in its extended area chooses the
// monitor, the three colours and the default text layout. At most one exists, found by its name.
class Tfrm_TurnierDisplaySettings : public QWidget {
    Q_OBJECT
  public:
    explicit Tfrm_TurnierDisplaySettings(Tdm& dm, QWidget* parent = nullptr);

    static Tfrm_TurnierDisplaySettings* find();
    // Heights for the screen's pixels per inch: collapsed round(P × 277), extended round(P × 516)
    // with P = pixels per inch ÷ 96, halves to the even neighbour.
    static int collapsedHeight(double pixelsPerInch);
    static int extendedHeight(double pixelsPerInch);

    QToolButton* sbtn_DispStart = nullptr;
    QToolButton* sbtn_DispGroup = nullptr;
    QToolButton* sbtn_Close = nullptr;
    QToolButton* sbtn_Next = nullptr;
    QToolButton* sbtn_Prior = nullptr;
    QToolButton* sbtn_SettingsShow = nullptr;
    QFrame* Panel1 = nullptr;
    QGroupBox* rg_Monitore = nullptr;
    QToolButton* sbtn_Monitor = nullptr;
    QFrame* pnl_ColFontStart = nullptr;
    QFrame* pnl_ColGruppe = nullptr;
    QFrame* pnl_ColFontGruppe = nullptr;
    QToolButton* sbtn_DefaultSettings = nullptr;
    QToolButton* sbtn_SettingsHide = nullptr;

    void procShowSettings();
    void procHideSettings();
    // "Monitor wählen ": stores the chosen monitor and moves an open scoreboard onto it.
    void procChooseMonitor();
    // "...": the colour of one swatch, applied and stored.
    void procPickColour(QFrame* swatch);
    // "Schriften Standard": every text of the scoreboard back to its default place and size.
    void procDefaultSettings();
    void procNext();
    void procPrior();
    void procCloseDisplay();

    // Apply a swatch to the open scoreboard; nothing without one.
    void Set_ColFontStart();
    void Set_ColGruppe();
    void Set_ColFontGruppe();
    // Writes the three swatch colours to kw.ini.
    void SaveSettings();

    // The monitor entry chosen, -1 for none.
    int selectedMonitor() const;
    void selectMonitor(int index);
    static QColor swatchColour(const QFrame* swatch);

  signals:
    // "Start": the scoreboard on its monitor with the start panel.
    void startRequested();
    // "Gruppe": as the main window's "Anzeigetafel" button, then the main window's current group.
    void groupRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QToolButton* button(const QString& name, const QString& icon, const QString& caption, int iconSize);
    QFrame* colourRow(class QGridLayout* grid, int row, const QString& name, const QString& caption);
    void fillMonitors();
    void setSwatchColour(QFrame* swatch, const QColor& colour);
    double pixelsPerInch() const;
    void fitHeight();

    Tdm& m_dm;
    QButtonGroup* m_monitors = nullptr;
    // The colour dialog starts with the colour it gave last.
    QColor m_lastColour = Qt::black;
};
