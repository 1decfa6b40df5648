#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// The organiser's guide, staged as HTML pages in the folder "Handbuch" beside the program. Each
// window opens it at its own section.
class Handbook {
  public:
    // The folder of the pages; "Handbuch" beside the executable unless set (tests set it).
    static QString folder();
    static void setFolder(const QString& folder);

    // "page.html#anchor" of the window with that object name; the start page for the others.
    static QString section(const QString& windowName);
    // Every window name with a section of its own, and its section.
    static const QList<std::pair<QString, QString>>& sections();
    static QUrl url(const QString& windowName);

    // Opens the window's section in the desktop's browser; where none opens it, in a window of the
    // program.
    static void open(QWidget* window);
    // F1 for a window that is not derived from the base window.
    static void addKey(QWidget* window);
    // The window of the program that shows the page; it closes itself.
    static QWidget* showInProgram(const QUrl& url, QWidget* parent);
};
