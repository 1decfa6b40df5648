#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the desktop while it lives: records the files and folders the program asks it
// to open, and opens nothing.
class DesktopStandIn : public QObject {
    Q_OBJECT
  public:
    DesktopStandIn();
    ~DesktopStandIn() override;

    QStringList opened;

  public slots:
    void open(const QUrl& url);
};
