#pragma once

#include "WindowPlacement.h"

#include <QDialog>

// The base of the program's windows: it remembers where the window stood. FormCreate() files the
// placement under the window's component name (its objectName); a window that does not call it
// keeps its placement directly under the organisation, as the main window does.
class Tfrm_BaseForm : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrm_BaseForm(QWidget* parent = nullptr);

    void FormCreate();
    const WindowPlacement& placement() const { return m_placement; }
    void setVisible(bool visible) override;
    void done(int result) override;

  protected:
    // F1 opens the handbook at the window's section, unless the window uses F1 itself.
    void keyPressEvent(QKeyEvent* event) override;
    // The variant of the base window that remembers no placement.
    void setStoresPlacement(bool stores) { m_storesPlacement = stores; }

  private:
    WindowPlacement m_placement;
    bool m_placed = false;
    bool m_storesPlacement = true;
};
