#pragma once

#include <QFrame>

// A thin picture stripe along the top edge of a window.
class TFrameStreifen : public QFrame {
    Q_OBJECT
  public:
    explicit TFrameStreifen(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};
