#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Stands in for the desktop while it lives: records the files and folders the program asks it
// to open, and opens nothing. With viewerMissing set, it acts as a desktop without a program for
// the files the program opens.
class DesktopStandIn : public QObject {
    Q_OBJECT
  public:
    DesktopStandIn();
    ~DesktopStandIn() override;

    QStringList opened;
    bool viewerMissing = false;

  public slots:
    void open(const QUrl& url);
};
