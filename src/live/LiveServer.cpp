#include "LiveServer.h"

#include "LivePages.h"
#include "LiveState.h"
#include "platform/sql/Database.h"
#include "platform/sql/SqlError.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

namespace {

const char* const kDeadline = "deadline";

// Accepts at most kMaxConnections at a time; a connection buffers at most kMaxRequestBytes and is
// closed when it completes no request within kIdleMs, so a slow or silent client holds nothing long.
class GuardedTcpServer : public QTcpServer {
  public:
    GuardedTcpServer() = default;
    // The connections go while the count is still ours.
    ~GuardedTcpServer() override { qDeleteAll(findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)); }

    // A request was answered: the connection may wait for the next one.
    static void keepAlive(QTcpSocket* socket) {
        if (auto* deadline = socket->findChild<QTimer*>(QLatin1String(kDeadline)))
            deadline->start();
    }

  protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (m_open >= LiveServer::kMaxConnections) {
            socket->write(
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        ++m_open;
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        socket->setReadBufferSize(LiveServer::kMaxRequestBytes);
        // An answer goes out in several writes; waiting to join them would cost a phone 40 ms.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* deadline = new QTimer(socket);
        deadline->setObjectName(QLatin1String(kDeadline));
        deadline->setSingleShot(true);
        deadline->setInterval(LiveServer::kIdleMs);
        connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
        deadline->start();
        addPendingConnection(socket);
    }

  private:
    int m_open = 0;
};

class PageServer : public QAbstractHttpServer {
  public:
    PageServer(const LivePages& pages, const LiveState& state, Database& db)
        : m_pages(pages), m_state(state), m_db(db) {}

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        using Status = QHttpServerResponder::StatusCode;
        GuardedTcpServer::keepAlive(socket);
        QHttpServerResponder responder = makeResponder(request, socket);
        if (request.headers().size() > LiveServer::kMaxHeaders) {
            responder.write(Status::RequestHeaderFieldsTooLarge);
            return true;
        }
        if (request.method() != QHttpServerRequest::Method::Get) {
            responder.write({{"Allow", "GET"}}, Status::MethodNotAllowed);
            return true;
        }
        // Names are looked up among the pages; nothing is ever read from a file.
        QString name = request.url().path(QUrl::FullyDecoded);
        name = name == QStringLiteral("/") ? QStringLiteral("index.html") : name.mid(1);
        try {
            const LiveSnapshot state = m_state.snapshot();
            if (name == QStringLiteral("stand")) {
                respond(responder, "text/plain; charset=utf-8", liveStand(m_db, state));
                return true;
            }
            if (const auto page = cachedPage(name, state)) {
                respond(responder, page->contentType, page->body);
                return true;
            }
            respond(responder, "text/plain; charset=utf-8", "Diese Seite gibt es nicht.", Status::NotFound);
        } catch (const SqlError& e) {
            respond(responder, "text/plain; charset=utf-8", e.text().toUtf8(), Status::ServiceUnavailable);
        }
        return true;
    }

    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

  private:
    // A page is made once for each state: after an evaluation every phone asks for the same page
    // again. While the data changes many times a second (an evaluation writes group after group),
    // a page is made at most every kRemakeMs, so that the phones never slow the evaluation down;
    // a step on stage shows at once. A page older than the state carries the state it was made
    // at, and its script fetches it again. Only names that are pages are kept, so the cache is as
    // small as the event.
    std::optional<LivePages::Page> cachedPage(const QString& name, const LiveSnapshot& state) {
        const QByteArray stand = liveStand(m_db, state);
        if (const auto it = m_cache.constFind(name);
            it != m_cache.cend() &&
            (it->stand == stand || (it->version == state.version && !it->made.hasExpired(kRemakeMs))))
            return it->page;
        auto page = m_pages.page(name, state);
        if (page) {
            CachedPage cached{stand, state.version, *page, {}};
            cached.made.start();
            m_cache.insert(name, cached);
        }
        return page;
    }

    static void respond(QHttpServerResponder& responder, const QByteArray& type, const QByteArray& body,
                        QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok) {
        responder.write(body,
                        {{"Content-Type", type},
                         {"Cache-Control", "no-store"},
                         {"X-Content-Type-Options", "nosniff"},
                         {"Content-Security-Policy", "default-src 'self'"}},
                        status);
    }

    static constexpr qint64 kRemakeMs = 500;
    struct CachedPage {
        QByteArray stand;
        quint64 version;  // of the scoreboard's state: a step on stage shows at once
        LivePages::Page page;
        QElapsedTimer made;
    };

    const LivePages& m_pages;
    const LiveState& m_state;
    Database& m_db;
    QHash<QString, CachedPage> m_cache;
};

}  // namespace

struct LiveServer::Worker {
    Worker(const LiveState& state) : pages(db, LivePages::Mode::Live), http(pages, state, db) {}
    Database db;
    LivePages pages;
    PageServer http;  // owns the listening server once bound to it
};

LiveServer::LiveServer(const LiveState& state) : m_state(state) {
    m_thread.setObjectName(QStringLiteral("live pages"));
}

LiveServer::~LiveServer() {
    stop();
}

void LiveServer::start(const Database& database, const QHostAddress& address, quint16 port) {
    const QString path = database.path();
    const QString server = database.serverConnection();
    stop();
    m_thread.start();
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QString failure;
    // Everything of the server is made, used and destroyed on its thread.
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            auto worker = std::make_unique<Worker>(m_state);
            try {
                if (server.isEmpty())
                    worker->db.openReadOnly(path);
                else
                    worker->db.connectServerReadOnly(server);
            } catch (const SqlError& e) {
                failure = e.text();
                return;
            }
            auto tcp = std::make_unique<GuardedTcpServer>();
            if (!tcp->listen(address, port)) {
                failure =
                    QStringLiteral("Die Live-Ergebnisse können auf %1, Port %2 nicht angeboten werden: %3")
                        .arg(address.toString())
                        .arg(port)
                        .arg(tcp->errorString());
                return;
            }
            m_port = tcp->serverPort();
            worker->http.bind(tcp.release());
            m_worker = worker.release();
        },
        Qt::BlockingQueuedConnection);
    if (!m_worker) {
        stop();
        throw std::runtime_error(failure.toStdString());
    }
}

void LiveServer::stop() {
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            delete m_worker;
            m_worker = nullptr;
            m_context->deleteLater();
        },
        Qt::BlockingQueuedConnection);
    m_context = nullptr;
    m_thread.quit();
    m_thread.wait();
    m_port = 0;
}
