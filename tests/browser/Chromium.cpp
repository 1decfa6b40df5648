/*
 * Runs a headless Chromium and talks to it in JSON messages over a web socket. The constructor
 * starts the process, learns the port from the profile, asks there for the page's socket address,
 * connects and waits for the page. From then on open, evaluate and screenshot all go through call,
 * which sends one command and blocks in an event loop until its answer comes. Failures do not
 * throw: the constructor leaves a text in failure(), and a command without an answer gives an
 * empty result. dumpDom needs none of this and runs a browser of its own.
 */
#include "Chromium.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

const QString kBrowser = QStringLiteral("chromium");

// A small GET on the DevTools port: its list of pages.
QByteArray devToolsGet(quint16 port, const QByteArray& path) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    // Asks the server to hang up after its answer, because the loop below reads until the
    // connection ends or five seconds pass in silence.
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray data;
    while (socket.waitForReadyRead(5000)) data += socket.readAll();
    // Cuts off the headers at the first blank line. An answer without one is no valid JSON and
    // ends up as an empty page list.
    return data.mid(data.indexOf("\r\n\r\n") + 4);
}

}  // namespace

QStringList Chromium::flags(const QString& profile) {
    return {QStringLiteral("--headless"),
            QStringLiteral("--no-sandbox"),
            QStringLiteral("--disable-gpu"),
            QStringLiteral("--disable-quic"),
            QStringLiteral("--no-first-run"),
            QStringLiteral("--disable-background-networking"),
            QStringLiteral("--disable-component-update"),
            QStringLiteral("--disable-sync"),
            QStringLiteral("--user-data-dir=") + profile,
            QStringLiteral("--window-size=390,844")};
}

Chromium::Chromium(const QString& url) {
    m_process.setProgram(kBrowser);
    // Port 0 lets the browser pick a free one, so several can run at once.
    m_process.setArguments(flags(m_profile.path()) << QStringLiteral("--remote-debugging-port=0") << url);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_failure = QStringLiteral("chromium does not start: ") + m_process.errorString();
        return;
    }
    // The browser names its DevTools port in its profile.
    QFile portFile(m_profile.filePath(QStringLiteral("DevToolsActivePort")));
    // One limit of 20 seconds for both waits, the port file and the page list.
    QDeadlineTimer deadline(20000);
    while (!portFile.exists() && !deadline.hasExpired()) QTest::qWait(50);
    if (!portFile.open(QIODevice::ReadOnly)) {
        m_failure = QStringLiteral("chromium names no DevTools port");
        return;
    }
    const quint16 port = quint16(portFile.readLine().trimmed().toUInt());
    QString socketUrl;
    while (socketUrl.isEmpty() && !deadline.hasExpired()) {
        for (const QJsonValue& target : QJsonDocument::fromJson(devToolsGet(port, "/json/list")).array())
            if (target[QStringLiteral("type")].toString() == QStringLiteral("page"))
                socketUrl = target[QStringLiteral("webSocketDebuggerUrl")].toString();
        if (socketUrl.isEmpty())
            QTest::qWait(100);
    }
    QEventLoop wait;
    // Connected, error and timeout all end the same loop; isReady() below tells success from the
    // other two.
    QObject::connect(&m_socket, &QWebSocket::connected, &wait, &QEventLoop::quit);
    QObject::connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &wait,
                     &QEventLoop::quit);
    m_socket.open(QUrl(socketUrl));
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    wait.exec();
    if (!isReady()) {
        m_failure = QStringLiteral("no DevTools connection to %1: ").arg(socketUrl) + m_socket.errorString();
        return;
    }
    call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
         {{"width", 390}, {"height", 844}, {"deviceScaleFactor", 1}, {"mobile", true}});
    waitForPage(url);
}

void Chromium::open(const QString& url) {
    call(QStringLiteral("Page.navigate"), {{"url", url}});
    waitForPage(url);
}

void Chromium::waitForPage(const QString& url) {
    // Page.navigate can answer while the old page is still there and complete, so the address is
    // compared as well. The url stands in single quotes in the script and must not contain one.
    const QString loaded =
        QStringLiteral("location.href === '%1' && document.readyState === 'complete'").arg(url);
    // Gives up silently after 200 rounds, at least ten seconds; the test then fails on what it
    // reads.
    for (int i = 0; i < 200 && !evaluate(loaded).toBool(); ++i) QTest::qWait(50);
}

Chromium::~Chromium() {
    m_socket.close();
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    // The process must be gone before m_profile is destroyed, since it writes into that folder.
    m_process.waitForFinished(5000);
}

QJsonObject Chromium::call(const QString& method, const QJsonObject& params) {
    const int id = ++m_nextId;
    QJsonObject answer;
    QEventLoop wait;
    const auto connection =
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &wait, [&](const QString& message) {
            const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
            // The socket also carries events and late answers to earlier calls; only the message
            // with this call's id counts.
            if (object[QStringLiteral("id")].toInt() == id) {
                answer = object;
                wait.quit();
            }
        });
    m_socket.sendTextMessage(
        QString::fromUtf8(QJsonDocument(QJsonObject{{"id", id}, {"method", method}, {"params", params}})
                              .toJson(QJsonDocument::Compact)));
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    wait.exec();
    QObject::disconnect(connection);
    return answer[QStringLiteral("result")].toObject();
}

QJsonValue Chromium::evaluate(const QString& expression) {
    // A timed-out call or an expression without a value gives an undefined QJsonValue, which reads
    // as false or as an empty string.
    return call(QStringLiteral("Runtime.evaluate"),
                {{"expression", expression},
                 {"returnByValue", true}})[QStringLiteral("result")][QStringLiteral("value")];
}

QByteArray Chromium::screenshot() {
    return QByteArray::fromBase64(
        call(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}})[QStringLiteral("data")]
            .toString()
            .toLatin1());
}

QString Chromium::dumpDom(const QString& url) {
    // Declared before the process, so the folder is removed after the process has ended.
    QTemporaryDir profile;
    QProcess process;
    process.start(kBrowser, flags(profile.path()) << QStringLiteral("--virtual-time-budget=3000")
                                                  << QStringLiteral("--dump-dom") << url);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}
