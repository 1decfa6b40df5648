#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>

// Debian's Chromium without a head, on a fresh profile, driven over its DevTools socket. A missing
// browser fails the test that starts it.
class Chromium {
  public:
    // Opens the page at phone size (390 × 844).
    explicit Chromium(const QString& url);
    ~Chromium();
    bool isReady() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    QString failure() const { return m_failure; }

    // Goes to another page and waits until it has loaded.
    void open(const QString& url);
    // The value of a script expression on the open page.
    QJsonValue evaluate(const QString& expression);
    // The page as it shows now, as PNG.
    QByteArray screenshot();
    // The page's DOM after its scripts ran for a while, read with --dump-dom.
    static QString dumpDom(const QString& url);
    static QStringList flags(const QString& profile);

  private:
    void waitForPage(const QString& url);
    QJsonObject call(const QString& method, const QJsonObject& params);
    QTemporaryDir m_profile;
    QProcess m_process;
    QWebSocket m_socket;
    int m_nextId = 0;
    QString m_failure;
};
