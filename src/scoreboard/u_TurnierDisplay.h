#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>

class Cursor;
class QLabel;
class QMenu;
class QScreen;
class QToolButton;
class PictureBox;
class Tdm;

// The scoreboard in the hall: a borderless window on its own monitor with a start panel (the
// event and its organiser) and a group panel (the participant dancing, the one preparing, and the
// start numbers withdrawn between them). Every text can be dragged and given another size; the
// layout lives in kw.ini. At most one exists, found by its window name.
class Tfrm_TurnierDisplay : public QWidget {
    Q_OBJECT
  public:
    explicit Tfrm_TurnierDisplay(Tdm& dm, QWidget* parent = nullptr);
    ~Tfrm_TurnierDisplay() override;

    // The open scoreboard, or null.
    static Tfrm_TurnierDisplay* find();

    // The monitor for a stored "DisplayIndex": the first with fewer than two monitors, the last
    // when the stored one is not connected.
    static int monitorIndex(int displayIndex, int monitorCount);
    // The monitor that kw.ini's "Monitor"/"DisplayIndex" names, by that rule.
    static QScreen* storedMonitor(const Tdm& dm);
    // "BackWide.jpg" for a monitor wider than 3:2, else "BackSmall.jpg".
    static QString backgroundFile(const QSize& monitor);
    // The start numbers between the two, "4,5,6"; empty when none lies between.
    static QString funcAbsageNr(int iNrAktuell, int iNrBereit);
    // kw.ini keeps colours as blue, green and red bytes from high to low: 255 is red.
    static QColor colourFromSetting(int value);
    static int colourSetting(const QColor& colour);

    // Steps 1 to 3 of showing a group: the display table on the group, the running participant
    // on its first start number, the next one on the second.
    static void procOpenGroup(Tdm& dm, int gruppeId);

    // Normal state, the monitor's rectangle, then maximised.
    void placeOnMonitor(QScreen* monitor);
    // The show step: colours, next texts shown and notice hidden, background for the monitor's
    // shape, layout, start panel in front.
    void FormShow();
    // The resize step: buttons to the corners, title and subtitle across the panel, date and
    // place, the organiser's logo.
    void FormResize();
    void ShowPanelStart();
    // The QR code of the live results in the start panel's top right corner; a null image removes it.
    void showQrCode(const QImage& code);
    // A group just shown: its next participant visible, and the notice for its first two
    // participants rather than one left from the group before.
    void procShowGroupTexts();
    void ShowPanelGruppe();
    void NextPart();
    void PrevPart();
    // Tells the seats on the same database server where this scoreboard stands; they follow.
    void announceStep();
    // Another seat's scoreboard stands at that group, the start numbers on stage and preparing
    // (0: none): this one shows the same.
    void followStep(int groupId, int currentNr, int nextNr);
    void procCenterControls();
    void procSaveControls();
    void procLoadControls();
    void procResetControls();

    void setStartTextColour(const QColor& colour);
    void setGroupTextColour(const QColor& colour);
    void setGroupBackground(const QColor& colour);

    // The twelve texts by name, and the panels, for the settings window and tests.
    QLabel* text(const QString& name) const;
    QWidget* pnl_Start = nullptr;
    QWidget* pnl_Gruppe = nullptr;
    bool groupPanelInFront() const { return m_groupInFront; }
    const QString& backgroundName() const { return m_backgroundName; }
    // Where a text stands and how big it is, as kw.ini keeps it.
    struct Layout {
        int left = 0;
        int top = 0;
        int fontSize = 0;
    };
    Layout layout(const QString& name) const { return m_layout.value(name); }

    // The text last chosen with a button other than the left one: target of the font-size menu.
    QString sFontControl;
    bool FDragging = false;
    int FOffsetX = 0;
    int FOffsetY = 0;
    QLabel* FCurrentControl = nullptr;

    // "Schriftgröße anpassen": asks until the answer is a size; cancelling changes nothing.
    void procAskFontSize();

  signals:
    // The monitor button: the operator wants the settings window.
    void settingsRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildTexts();
    QToolButton* flatButton(const QString& name, const QString& icon, const QString& hint);
    void updateTexts();
    void layoutTexts();
    void layoutText(const QString& name);
    void setNextVisible(bool visible);
    // Horizontally in the middle of the group panel, kept as its stored place.
    void centre(QLabel* label);
    void showNotice(int a, int b);
    // Re-reads the group and both participant cursors before a step, keeping the running
    // participant where it still exists. True when it no longer does: the one after it (or the
    // first) is now the running one.
    bool followData();
    // Another seat changed the participants of the group (0: perhaps any group).
    void followOtherSeat(int groupId);
    // Where messages go: the operator's window, not the audience's.
    QWidget* operatorWindow();
    void updateLogo();
    void moveButtonsTo(QWidget* panel);
    // The layout is made for 1024 × 768 pixels and scaled into the panel, centred.
    double scale() const;
    QPoint origin() const;

    Tdm& m_dm;
    QHash<QString, QLabel*> m_texts;
    QHash<QString, Layout> m_layout;
    QImage m_background;
    QString m_backgroundName;
    bool m_groupInFront = false;
    QToolButton* sbtn_Close = nullptr;
    QToolButton* sbtn_Monitor = nullptr;
    QToolButton* sbtn_Back = nullptr;
    PictureBox* img_Logo = nullptr;
    QMenu* mnu_Font = nullptr;
    void placeQrCode();
    QLabel* img_QrCode = nullptr;
    QImage m_qrCode;
};
