/*
 * Switches the live result pages on and off and offers their address. The settings come from the
 * ini file; when enabled, start() creates the publisher that fills m_state and then starts the
 * server on the database. url() and the QR code depend on a running server, whereas saving the
 * pages to a folder works without one.
 */
#include "LiveResults.h"

#include "LivePages.h"
#include "LivePublisher.h"
#include "QrCode.h"
#include "data/u_dm.h"
#include "platform/desktop/IniFile.h"
#include "platform/sql/SqlError.h"

#include <QDir>
#include <QNetworkInterface>
#include <QSaveFile>
#include <stdexcept>

namespace {

const QString kSection = QStringLiteral("Live-Ergebnisse");

}  // namespace

LiveResults::LiveResults(Tdm& dm) : m_dm(dm) {
    const IniFile ini(dm.kwIniPath());
    m_settings.enabled = ini.readInteger(kSection, QStringLiteral("Aktiv"), 0) != 0;
    m_settings.port = ini.readInteger(kSection, QStringLiteral("Port"), 8080);
    m_settings.address = ini.readString(kSection, QStringLiteral("Adresse"), QString());
    m_settings.onScoreboard = ini.readInteger(kSection, QStringLiteral("QRCodeAnzeigetafel"), 0) != 0;
    if (m_settings.enabled) {
        // Failing to start must not keep the program from opening, so the error ends here; in
        // apply() it reaches the caller.
        try {
            start();
        } catch (const std::runtime_error&) {
            // The settings window says why when it is opened; the program starts all the same.
        }
    }
}

LiveResults::~LiveResults() = default;

// The settings are stored before the restart, so they are kept even if start() throws. Server and
// publisher are always taken down first, because address or port may have changed.
void LiveResults::apply(const Settings& settings) {
    m_settings = settings;
    IniFile ini(m_dm.kwIniPath());
    ini.writeInteger(kSection, QStringLiteral("Aktiv"), settings.enabled ? 1 : 0);
    ini.writeInteger(kSection, QStringLiteral("Port"), settings.port);
    ini.writeString(kSection, QStringLiteral("Adresse"), settings.address);
    ini.writeInteger(kSection, QStringLiteral("QRCodeAnzeigetafel"), settings.onScoreboard ? 1 : 0);
    m_server.stop();
    m_publisher.reset();
    if (settings.enabled)
        start();
}

void LiveResults::start() {
    const QHostAddress address =
        m_settings.address.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(m_settings.address);
    // The publisher comes first: its constructor publishes immediately, so m_state already knows
    // the open event when the server starts.
    m_publisher = std::make_unique<LivePublisher>(m_dm, m_state);
    m_server.start(m_dm.Db, address, quint16(m_settings.port));
}

void LiveResults::publishNow() {
    if (m_publisher)
        m_publisher->publishNow();
}

QHostAddress LiveResults::offeredAddress(const QString& chosen) {
    if (!chosen.isEmpty())
        return QHostAddress(chosen);
    // Takes the first IPv4 address of a running interface that is not the loopback, in the order
    // the system lists them; without one, the local host remains.
    for (const QNetworkInterface& network : QNetworkInterface::allInterfaces()) {
        if (!network.flags().testFlag(QNetworkInterface::IsRunning) ||
            network.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : network.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip();
    }
    return QHostAddress(QHostAddress::LocalHost);
}

QString LiveResults::url() const {
    if (!m_server.isRunning())
        return {};
    // An empty setting listens on all interfaces, which is no address a browser could open, so
    // offeredAddress() picks a concrete one.
    return QStringLiteral("http://%1:%2/")
        .arg(offeredAddress(m_settings.address).toString())
        .arg(m_server.port());
}

QImage LiveResults::scoreboardQrCode() const {
    return m_settings.onScoreboard && isRunning() ? qrCode(url()) : QImage();
}

void LiveResults::savePages(const QString& folder) const {
    const int eventId = m_dm.tbl_Veranstaltung.isOpen() && m_dm.tbl_Veranstaltung.recNo() >= 0
                            ? m_dm.tbl_Veranstaltung.value(QStringLiteral("id")).toInt()
                            : 0;
    saveStaticPages(m_dm.Db, eventId, folder);
}

void saveStaticPages(Database& db, int eventId, const QString& folder) {
    // Static mode leaves out script and token. Only the event id is set in the snapshot, as a
    // saved page has no scoreboard to follow.
    const LivePages pages(db, LivePages::Mode::Static);
    LiveSnapshot snapshot;
    snapshot.eventId = eventId;
    const QDir dir(folder);
    try {
        for (const QString& name : pages.pageNames(eventId)) {
            // QSaveFile replaces the target only on commit(), so a failed write leaves the
            // previous version of that file in place. Files saved earlier in the loop stay
            // replaced.
            QSaveFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(pages.page(name, snapshot)->body) < 0 ||
                !file.commit())
                throw std::runtime_error(
                    QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2")
                        .arg(QDir::toNativeSeparators(file.fileName()), file.errorString())
                        .toStdString());
        }
    } catch (const SqlError& e) {
        // Callers thus receive database and write errors as the same exception type.
        throw std::runtime_error(e.text().toStdString());
    }
}
