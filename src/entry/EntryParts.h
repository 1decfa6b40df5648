#pragma once

#include <QList>
#include <QObject>
#include <functional>

class MarkEdit;
class QKeySequence;
class QLabel;
class QLayout;
class QPushButton;
class QTabBar;
class QWidget;
class Tdm;
struct MarkRange;

// Pieces the score entry and tie-break windows share.

// Rows a judges' list shows for its height: Round(6 / Round(panelHeight × ppi / 96) × listHeight),
// both rounded half to even; at least one.
int judgeRowCount(int panelHeight, int listHeight, int pixelsPerInch);
// A label of the entry windows, its font enlarged by `scale`, read from paper across the desk. A text
// too long for the window ends in "…" instead of widening it.
QLabel* entryLabel(QWidget* parent, const char* name, double scale, bool bold);
// A title bar of the mark windows: an entry label on the highlight colour across the window.
QLabel* entryTitle(QWidget* parent, const char* name, double scale, bool bold, int verticalMargin);
// Lays out a mark window: its title bars on top, below them the dancer, the start number beside the
// mark edit, and the buttons at the bottom.
void layOutMarkWindow(QWidget* window, const QList<QLabel*>& titles, QLabel* dancer, QLabel* number,
                      MarkEdit* mark, QLayout* buttons);
// A button of the entry windows with an icon of the collection. Only OK can take the focus, so
// that Enter always means OK.
QPushButton* entryButton(QWidget* parent, const char* name, const QString& caption, const char* icon,
                         const QString& hint);
// The mark edit "e_Wertung" of both entry windows, in large bold figures.
MarkEdit* entryMarkEdit(QWidget* parent);
// The default button "BitBtn1" of both entry windows: stores and moves on.
QPushButton* entryOkButton(QWidget* parent);

// True when the mark may be stored: it lies in the range, or the operator confirms it outside. No is
// the default, so that an Enter typed ahead does not store a forgotten comma.
bool markConfirmed(QWidget* parent, const MarkRange& range, double mark);

// Keys that step through a tab row wherever the focus is in the window, wrapping round at either
// end; `tabs` names the row at the moment of the key.
void addTabKeys(QWidget* window, const std::function<QTabBar*()>& tabs, const QList<QKeySequence>& next,
                const QList<QKeySequence>& previous);

// Sees the keys of a window before its controls do: "*" runs the window's entry command, a digit
// or a comma only beeps (marks are typed in the entry window, not here).
class EntryKeys : public QObject {
    Q_OBJECT
  public:
    EntryKeys(QWidget* window, std::function<void()> enterMarks);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* m_window;
    std::function<void()> m_enterMarks;
};
