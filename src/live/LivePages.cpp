/*
 * Builds the HTML result pages of an event, with their style sheet and script, from the database
 * at each call. page() maps a file name to a builder; the builder runs its queries, escapes the
 * texts, assembles the content and hands it to frame(), which adds the head, the navigation and,
 * in Live mode, the script and the state token. The snapshot supplies the event and the
 * scoreboard's position, while places, marks and notes come from the tables. A group's state
 * travels as a German word from groupState() to stateClass() and groupPage(), so these three must
 * agree on the spelling.
 */
#include "LivePages.h"

#include "data/ReplacedTieBreak.h"
#include "platform/sql/Database.h"
#include "platform/sql/Engine.h"
#include "platform/sql/Statement.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Both the text that stored notes are compared with and the words shown on the page. Changing it
// also changes which notes groupState() recognises as unscored.
const QString kNotScored = QStringLiteral("noch nicht gewertet");

// Names and notes go into the markup as text, so they pass through here first. Double quotes are
// escaped as well as angle brackets and ampersands, which keeps the result usable inside a
// double-quoted attribute.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// For column values straight from a Statement; a null value becomes an empty string, so an absent
// club simply leaves its place blank.
QString esc(const QVariant& value) {
    return value.toString().toHtmlEscaped();
}

// One decimal with the decimal comma, as the printed lists show marks and scores.
QString decimal(const QVariant& value) {
    // A null stays blank instead of reading as 0,0. QString::number ignores the locale and writes
    // no thousands separators, so the only dot to replace is the decimal one: 35 gives "35,0" and
    // 34.1 gives "34,1".
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'f', 1).replace('.', ',');
}

// The name has to keep matching the groupName pattern in page(), since links, pageNames() and
// requests all meet there.
QString groupFile(int groupId) {
    return QStringLiteral("gruppe-%1.html").arg(groupId);
}

// A group's state in one word: the scoreboard's group runs; otherwise its stored result note says
// whether its result is provisional. A group never evaluated has no note and no places.
QString groupState(bool running, const QVariant& note, int placed) {
    // Running wins over any stored note, so a group being danced again does not show as finished.
    if (running)
        return QStringLiteral("läuft");
    const QString text = note.toString();
    // A missing note alone is not enough: with no note but three placed dancers the group falls
    // through to "Ergebnis", while with no note and none placed it counts as unscored.
    if (text == kNotScored || (note.isNull() && placed == 0))
        return kNotScored;
    // Only the beginning is compared, so the note may go on with further details.
    if (text.startsWith(QStringLiteral("Vorläufiges Ergebnis")))
        return QStringLiteral("vorläufig");
    return QStringLiteral("Ergebnis");
}

// Turns the displayed word into the class name that kStyle colours, without umlauts or spaces. Any
// word not listed ends up as "ergebnis", so a new state needs its own case here and its own rule
// in the style sheet.
QString stateClass(const QString& state) {
    if (state == QStringLiteral("läuft"))
        return QStringLiteral("laeuft");
    if (state == QStringLiteral("vorläufig"))
        return QStringLiteral("vorlaeufig");
    if (state == kNotScored)
        return QStringLiteral("offen");
    return QStringLiteral("ergebnis");
}

// A dancer's tie-break results repetition by repetition ("35,3 / 34,1"), as the result list prints
// them; without tie-break entries the stored tie-break value.
QString tieBreakText() {
    // An SQL expression for a select list, not a complete query: the enclosing query must name
    // Teilnehmer "t". The inner select sorts by Platz and Wiederholung before group_concat joins
    // the values. With no rows left, group_concat yields NULL, and COALESCE moves on to the stored
    // t.Rittern; if that is NULL too, the CASE without ELSE leaves the cell empty.
    return QStringLiteral(
               "COALESCE((select group_concat(replace(printf('%.1f', x.Wertung), '.', ','), ' / ') "
               "from (select tr.Wertung from Teilnehmer_Rittern tr where tr.Teilnehmer_id = t.id "
               "and ") +
           notReplacedTieBreak(QStringLiteral("tr")) +
           QStringLiteral(
               " and tr.Wertung is not null order by tr.Platz, tr.Wiederholung) x), "
               "CASE WHEN t.Rittern IS NOT NULL THEN replace(printf('%.1f', t.Rittern), '.', ',') "
               "END)");
}

// The class names are shared with the markup built below: z for right-aligned numbers, m for
// centred cells, buehne and naechster for the marked rows of the start list, and the four names
// stateClass() returns. Renaming one means changing both places.
const char* const kStyle = R"(*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%}
body{margin:0;font-family:"Lato","Liberation Sans",Arial,sans-serif;font-size:16px;line-height:1.35;color:#1d2a1f;background:#f4f6f2}
header{background:#2e6b34;color:#fff;padding:.6em .8em}
header a{color:#fff}
nav{display:flex;flex-wrap:wrap;gap:.3em 1em;font-size:.95em}
main{max-width:60em;margin:0 auto;padding:.6em .6em 2em}
h1{font-size:1.35em;margin:.2em 0}
h2{font-size:1.15em;margin:1.2em 0 .3em}
p{margin:.3em 0}
a{color:#1f5a25}
.angaben{color:#3b4a3d}
.hinweis{background:#fff3cd;border-left:4px solid #c99a00;padding:.3em .5em}
.legende{font-size:.85em;color:#555;margin-top:1em}
table{width:100%;border-collapse:collapse;background:#fff;table-layout:auto}
th,td{padding:.35em .3em;border-bottom:1px solid #d9ded6;text-align:left;vertical-align:top;overflow-wrap:anywhere}
th{background:#e3eadf;font-size:.85em}
td.z,th.z{text-align:right;white-space:nowrap}
td.m,th.m{text-align:center}
.verein{display:block;font-size:.85em;color:#555}
tr.buehne{background:#d8f0d4;font-weight:bold}
tr.naechster{background:#eef6ec}
.marke{display:inline-block;font-size:.75em;font-weight:bold;padding:0 .4em;border-radius:.6em;margin-left:.3em;background:#2e6b34;color:#fff}
tr.naechster .marke{background:#7a9a7c}
ul.gruppen{list-style:none;padding:0;margin:0}
ul.gruppen li{background:#fff;border-bottom:1px solid #d9ded6;padding:.5em .4em;display:flex;justify-content:space-between;gap:.5em}
.zustand{font-size:.85em;white-space:nowrap;padding:0 .5em;border-radius:.6em;align-self:center}
.laeuft{background:#2e6b34;color:#fff}
.vorlaeufig{background:#fff3cd}
.ergebnis{background:#e3eadf}
.offen{color:#666}
tr.summe td{font-weight:bold}
)";

// Follows the server's state: when it changes, the page's content is fetched again and replaced,
// without a reload. Without scripts, a reload shows the same.
const char* const kScript = R"((function () {
  var stand = document.body.getAttribute('data-stand');
  function tick() {
    fetch('stand', {cache: 'no-store'}).then(function (r) { return r.text(); }).then(function (t) {
      if (t === stand) return;
      return fetch(location.pathname, {cache: 'no-store'}).then(function (r) { return r.text(); })
        .then(function (html) {
          var page = new DOMParser().parseFromString(html, 'text/html');
          document.querySelector('main').replaceWith(page.querySelector('main'));
          document.title = page.title;
          // The state the page was made at: a page older than the state asked for is fetched again.
          stand = page.body.getAttribute('data-stand') || t;
        });
    }).catch(function () {}).then(function () { setTimeout(tick, 1000); });
  }
  setTimeout(tick, 1000);
})();
)";

// Explains the "Alle" and "Rittern" columns of resultTable(). It is kept out of that function so
// that the overall page, which holds many tables, shows it once at the end.
const QString kLegend = QStringLiteral(
    "<p class=\"legende\">„Alle“: Summe aller Wertungen, angegeben wo sie über den Platz entschied. "
    "„Rittern“: Ergebnis jeder Wiederholung.</p>");

}  // namespace

std::optional<LivePages::Page> LivePages::page(const QString& name, const LiveSnapshot& state) const {
    // Compiled once and reused for later calls. The first digit may not be 0, so each group has
    // just one valid name, and at most nine digits are accepted: the largest, 999999999, still
    // fits an int, so toInt() below cannot overflow.
    static const QRegularExpression groupName(QStringLiteral("^gruppe-([1-9][0-9]{0,8})\\.html$"));
    const auto html = [](const QString& text) {
        return Page{QByteArrayLiteral("text/html; charset=utf-8"), text.toUtf8()};
    };
    if (name == QStringLiteral("style.css"))
        return Page{QByteArrayLiteral("text/css; charset=utf-8"), QByteArray(kStyle)};
    // In Static mode this name falls through to the empty result, in step with frame(), which then
    // writes no script tag, and with pageNames(), which does not list it.
    if (name == QStringLiteral("live.js") && m_mode == Mode::Live)
        return Page{QByteArrayLiteral("text/javascript; charset=utf-8"), QByteArray(kScript)};
    if (name == QStringLiteral("index.html"))
        return html(eventPage(state));
    if (name == QStringLiteral("gesamtergebnis.html"))
        return html(overallPage(state));
    if (name == QStringLiteral("medaillenspiegel.html"))
        return html(medalPage(state));
    if (const auto match = groupName.match(name); match.hasMatch()) {
        const int groupId = match.captured(1).toInt();
        // The id comes from the requested name, so it is checked against the snapshot's event. A
        // group of another event gives no page, just like an unknown id, and groupPage() can rely
        // on its row being there.
        if (belongsToEvent(groupId, state.eventId))
            return html(groupPage(groupId, state));
    }
    return std::nullopt;
}

// Each name listed here must be one that page() answers for the same event, because
// saveStaticPages() uses the returned body directly. A new page therefore needs an entry in both
// functions.
QStringList LivePages::pageNames(int eventId) const {
    QStringList names{QStringLiteral("index.html"), QStringLiteral("gesamtergebnis.html"),
                      QStringLiteral("medaillenspiegel.html"), QStringLiteral("style.css")};
    Statement groups(m_db,
                     QStringLiteral("select id from Gruppe where Veranstaltung_id=?1 order by Sort, id"));
    groups.bind(1, eventId);
    while (groups.step()) names << groupFile(groups.value(0).toInt());
    return names;
}

// Selects a constant because only the existence of the row matters: step() tells whether there was
// one.
bool LivePages::belongsToEvent(int groupId, int eventId) const {
    Statement group(m_db, QStringLiteral("select 1 from Gruppe where id=?1 and Veranstaltung_id=?2"));
    group.bind(1, groupId);
    group.bind(2, eventId);
    return group.step();
}

// The title is escaped here, but the content is inserted as it comes, so the builders must have
// escaped every text in it. Callers pass the title unescaped; escaping it beforehand would show
// entities such as &amp;amp; in the browser's title.
QString LivePages::frame(const QString& title, const QString& content, const LiveSnapshot& state) const {
    QString page = QStringLiteral(
                       "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>%1</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n")
                       .arg(esc(title));
    if (m_mode == Mode::Live)
        page += QStringLiteral("<script src=\"live.js\" defer></script>\n");
    page += QStringLiteral("</head>\n");
    // The script reads data-stand as the state its page was made at and compares it with the
    // answer to "stand". A saved page has no server to ask and therefore carries no token.
    page +=
        m_mode == Mode::Live
            ? QStringLiteral("<body data-stand=\"%1\">\n").arg(QString::fromLatin1(liveStand(m_db, state)))
            : QStringLiteral("<body>\n");
    page += QStringLiteral(
        "<header><nav><a href=\"index.html\">Übersicht</a><a href=\"gesamtergebnis.html\">Gesamtergebnis</a>"
        "<a href=\"medaillenspiegel.html\">Medaillenspiegel</a></nav></header>\n<main>\n");
    // Appended rather than passed through arg(), so a "%1" in a group or club name stays as it is
    // and is not taken for a place marker.
    page += content;
    page += QStringLiteral("</main>\n</body>\n</html>\n");
    return page;
}

// Opens the event, overall and medal pages. The left join keeps an event without an organising
// club, and COALESCE takes the club's place when it has no name.
QString LivePages::eventHeading(int eventId) const {
    Statement event(m_db, QStringLiteral("select v.Bezeichnung, v.Untertitel, v.Datum, v.Ort, "
                                         "COALESCE(ve.Bezeichnung, ve.Ort) from Veranstaltung v "
                                         "left join Verein ve on ve.id=v.Verein_id where v.id=?1"));
    event.bind(1, eventId);
    // No row for the id, for instance when no event is open: the page still gets a heading and a
    // sentence in place of the facts.
    if (!event.step())
        return QStringLiteral("<h1>Live-Ergebnisse</h1>\n<p>Zurzeit ist keine Veranstaltung geöffnet.</p>\n");
    QString html = QStringLiteral("<h1>%1</h1>\n").arg(esc(event.value(0)));
    if (!event.value(1).isNull())
        html += QStringLiteral("<p>%1</p>\n").arg(esc(event.value(1)));
    QStringList facts;
    // A missing or unreadable date converts to an invalid QDate and is left out. The facts are
    // joined only at the end, so no separator is left over when one of them is absent.
    if (const QDate date = event.value(2).toDate(); date.isValid())
        facts << date.toString(QStringLiteral("dd.MM.yyyy"));
    if (!event.value(3).isNull())
        facts << esc(event.value(3));
    if (!event.value(4).isNull())
        facts << QStringLiteral("Veranstalter: ") + esc(event.value(4));
    if (!facts.isEmpty())
        html += QStringLiteral("<p class=\"angaben\">%1</p>\n").arg(facts.join(QStringLiteral(" · ")));
    return html;
}

QString LivePages::eventPage(const LiveSnapshot& state) const {
    QString html = eventHeading(state.eventId);
    // The count of placed dancers is fetched along with the note because groupState() needs it for
    // groups that have no note. The left join keeps those groups in the list.
    Statement groups(m_db,
                     QStringLiteral("select g.id, g.Bezeichnung, g.Plattler, rn.Note, "
                                    "(select count(*) from Teilnehmer t where t.Gruppe_id=g.id and "
                                    "t.Platz>0) from Gruppe g left join GroupResultNote rn on "
                                    "rn.Gruppe_id=g.id where g.Veranstaltung_id=?1 order by g.Sort, g.id"));
    groups.bind(1, state.eventId);
    QString items;
    while (groups.step()) {
        const int id = groups.value(0).toInt();
        const QString stateText = groupState(id == state.groupId, groups.value(3), int(groups.int64(4)));
        QString name = esc(groups.value(1));
        if (!groups.value(2).isNull())
            name += QStringLiteral("<span class=\"verein\">%1</span>").arg(esc(groups.value(2)));
        items += QStringLiteral("<li><a href=\"%1\">%2</a><span class=\"zustand %3\">%4</span></li>\n")
                     .arg(groupFile(id), name, stateClass(stateText), esc(stateText));
    }
    if (!items.isEmpty())
        html += QStringLiteral("<h2>Gruppen</h2>\n<ul class=\"gruppen\">\n%1</ul>\n").arg(items);
    // Queried separately because eventHeading() returns finished markup, whereas frame() wants the
    // plain name and escapes it itself. Without an event the title uses the same words as the
    // heading.
    Statement title(m_db, QStringLiteral("select Bezeichnung from Veranstaltung where id=?1"));
    title.bind(1, state.eventId);
    return frame(title.step() ? title.value(0).toString() : QStringLiteral("Live-Ergebnisse"), html, state);
}

// The rows of one group, shared by groupPage() and overallPage(). Dancers who cancelled are left
// out, with a NULL in Abgesagt counting as not cancelled. Dancers without a place sort as 9999, so
// places 1, 2 and NULL come out in that order, and equal places follow the start number. The
// tie-break expression takes the %1 and becomes column 7.
QString LivePages::resultTable(int groupId) const {
    Statement rows(m_db,
                   QStringLiteral("select t.Platz, t.Nr, TRIM(p.Vorname) || ' ' || TRIM(p.Nachname), "
                                  "COALESCE(v.Bezeichnung, v.Ort), t.Wertung, t.WertungAlle, "
                                  "t.AnzeigeAlle, %1 from Teilnehmer t join Person p on p.id=t.Person_id "
                                  "left join Verein v on v.id=p.Verein_id where t.Gruppe_id=?1 and "
                                  "COALESCE(t.Abgesagt, FALSE)=FALSE order by CASE WHEN t.Platz>0 THEN "
                                  "t.Platz ELSE 9999 END, t.Nr")
                       .arg(tieBreakText()));
    rows.bind(1, groupId);
    QString body;
    while (rows.step()) {
        const int place = rows.value(0).toInt();
        // All seven texts go into one arg() call, which replaces the markers in a single pass.
        // With chained calls a name containing "%5" would be filled with a later value. The total
        // in column 5 is shown only if AnzeigeAlle in column 6 is set.
        body += QStringLiteral(
                    "<tr><td class=\"m platz\">%1</td><td class=\"m\">%2</td><td>%3<span "
                    "class=\"verein\">%4</span></td><td class=\"z\"><b>%5</b></td>"
                    "<td class=\"z\">%6</td><td class=\"z\">%7</td></tr>\n")
                    .arg(place > 0 ? QStringLiteral("%1.").arg(place) : QString(), esc(rows.value(1)),
                         esc(rows.value(2)), esc(rows.value(3)), decimal(rows.value(4)),
                         rows.value(6).toBool() ? decimal(rows.value(5)) : QString(), esc(rows.value(7)));
    }
    return QStringLiteral(
               "<table class=\"ergebnis\">\n<thead><tr><th class=\"m\">Platz</th><th class=\"m\">Nr."
               "</th><th>Name</th><th class=\"z\">Wertung</th><th class=\"z\">Alle</th>"
               "<th class=\"z\">Rittern</th></tr></thead>\n<tbody>\n%1</tbody>\n</table>\n")
        .arg(body);
}

QString LivePages::groupPage(int groupId, const LiveSnapshot& state) const {
    Statement group(m_db, QStringLiteral("select g.Bezeichnung, g.Plattler, g.Jahrgang, rn.Note, "
                                         "(select count(*) from Teilnehmer t where t.Gruppe_id=g.id and "
                                         "t.Platz>0) from Gruppe g left join GroupResultNote rn on "
                                         "rn.Gruppe_id=g.id where g.id=?1"));
    group.bind(1, groupId);
    // The result is not looked at because page() calls this only after belongsToEvent() has found
    // the group.
    group.step();
    const QString name = group.value(0).toString();
    const bool running = groupId == state.groupId;
    const QString stateText = groupState(running, group.value(3), int(group.int64(4)));
    QString html = QStringLiteral("<h1>%1</h1>\n").arg(esc(name));
    QStringList facts;
    if (!group.value(1).isNull())
        facts << esc(group.value(1));
    if (!group.value(2).isNull())
        facts << QStringLiteral("Jahrgang ") + esc(group.value(2));
    if (!facts.isEmpty())
        html += QStringLiteral("<p class=\"angaben\">%1</p>\n").arg(facts.join(QStringLiteral(" · ")));
    html += QStringLiteral("<p><span class=\"zustand %1\">%2</span></p>\n")
                .arg(stateClass(stateText), esc(stateText));

    // A running group has the state "läuft", so its stored state cannot be read from the word; the
    // number of places decides instead. Running with three placed dancers shows result and start
    // order, running with none shows only the start order, and a finished group shows only the
    // result.
    const bool evaluated = stateText == QStringLiteral("Ergebnis") ||
                           stateText == QStringLiteral("vorläufig") || (running && group.int64(4) > 0);
    if (evaluated) {
        html += QStringLiteral("<h2>Ergebnis</h2>\n");
        // The comparison matters for a running group: it can already have places while its note
        // still says it is unscored, and that note would contradict the table below it.
        if (const QString note = group.value(3).toString(); !note.isEmpty() && note != kNotScored)
            html += QStringLiteral("<p class=\"hinweis\">%1</p>\n").arg(esc(note));
        html += resultTable(groupId) + kLegend;
    }
    if (running || !evaluated) {
        Statement starts(
            m_db, QStringLiteral("select t.Nr, TRIM(p.Vorname) || ' ' || TRIM(p.Nachname), "
                                 "COALESCE(v.Bezeichnung, v.Ort) from Teilnehmer t join Person p "
                                 "on p.id=t.Person_id left join Verein v on v.id=p.Verein_id where "
                                 "t.Gruppe_id=?1 and COALESCE(t.Abgesagt, FALSE)=FALSE order by t.Nr"));
        starts.bind(1, groupId);
        QString body;
        while (starts.step()) {
            // A start number that is NULL becomes 0, and 0 in the snapshot means that no dancer is
            // there. The checks for nr != 0 keep such rows from being marked as on stage or next.
            const int nr = starts.value(0).toInt();
            QString rowClass;
            QString mark;
            // The dancer on stage is tested first, so if both snapshot numbers were the same, the
            // row would carry only the stage mark.
            if (running && nr == state.currentNr && nr != 0) {
                rowClass = QStringLiteral(" class=\"buehne\"");
                mark = QStringLiteral("<span class=\"marke\">auf der Bühne</span>");
            } else if (running && nr == state.nextNr && nr != 0) {
                rowClass = QStringLiteral(" class=\"naechster\"");
                mark = QStringLiteral("<span class=\"marke\">als Nächstes</span>");
            }
            // rowClass and mark are markup made above and go in unescaped; the three column values
            // are escaped. An unmarked row gets empty strings for both.
            body +=
                QStringLiteral(
                    "<tr%1><td class=\"m\">%2</td><td>%3%4<span class=\"verein\">%5</span>"
                    "</td></tr>\n")
                    .arg(rowClass, esc(starts.value(0)), esc(starts.value(1)), mark, esc(starts.value(2)));
        }
        html += QStringLiteral(
                    "<h2>Startreihenfolge</h2>\n<table class=\"start\">\n<thead><tr><th class=\"m\">"
                    "Nr.</th><th>Name</th></tr></thead>\n<tbody>\n%1</tbody>\n</table>\n")
                    .arg(body);
    }
    return frame(name, html, state);
}

QString LivePages::overallPage(const LiveSnapshot& state) const {
    QString html = eventHeading(state.eventId) + QStringLiteral("<h2>Gesamtergebnis</h2>\n");
    Statement groups(m_db,
                     QStringLiteral("select g.id, g.Bezeichnung, rn.Note, (select count(*) from Teilnehmer "
                                    "t where t.Gruppe_id=g.id and t.Platz>0) from Gruppe g left join "
                                    "GroupResultNote rn on rn.Gruppe_id=g.id where g.Veranstaltung_id=?1 "
                                    "order by g.Sort, g.id"));
    groups.bind(1, state.eventId);
    while (groups.step()) {
        const int id = groups.value(0).toInt();
        html += QStringLiteral("<h2><a href=\"%1\">%2</a></h2>\n").arg(groupFile(id), esc(groups.value(1)));
        // Passes false for running on purpose: this page has no start order, so a group on the
        // scoreboard appears with its stored note and the places it has so far.
        const QString stateText = groupState(false, groups.value(2), int(groups.int64(3)));
        if (stateText == kNotScored) {
            html += QStringLiteral("<p>%1</p>\n").arg(kNotScored);
            continue;
        }
        if (const QString note = groups.value(2).toString(); !note.isEmpty())
            html += QStringLiteral("<p class=\"hinweis\">%1</p>\n").arg(esc(note));
        html += resultTable(id);
    }
    html += kLegend;
    return frame(QStringLiteral("Gesamtergebnis"), html, state);
}

QString LivePages::medalPage(const LiveSnapshot& state) const {
    // Counted from the places as they stand, the way the medal table counts them: 3 points for a
    // first place, 2 for a second, 1 for a third; every club with a dancer in the event appears.
    Statement medals(m_db,
                     QStringLiteral("select Verein, P1, P2, P3, P1+P2+P3, 3*P1+2*P2+P3 as Punkte from "
                                    "(select COALESCE(ve.Bezeichnung, ve.Ort) as Verein, "
                                    "sum(t.Platz=1) as P1, sum(t.Platz=2) as P2, sum(t.Platz=3) as P3 "
                                    "from Gruppe g join Teilnehmer t on t.Gruppe_id=g.id join Person p on "
                                    "p.id=t.Person_id join Verein ve on ve.id=p.Verein_id where "
                                    "g.Veranstaltung_id=?1 group by ve.id) order by Punkte desc, P1 desc, "
                                    "P2 desc, Verein collate german"));
    medals.bind(1, state.eventId);
    QString body;
    int row = 0;
    int rank = 0;
    // Counts cannot be negative, so -1 differs from any real key and the first row always receives
    // rank 1.
    qint64 previous[3] = {-1, -1, -1};
    qint64 sums[5] = {};
    while (medals.step()) {
        ++row;
        // Points, first places and second places are the same keys the query sorts by. Third
        // places need no comparison: as points are 3*P1+2*P2+P3, equal values in these three force
        // an equal P3.
        const qint64 key[3] = {medals.int64(5), medals.int64(1), medals.int64(2)};
        // Ties share a rank and the next club skips ahead. Clubs with 7, 4, 4 and 3 points, the
        // middle two with equal medals, get ranks 1, 2, 2 and 4.
        if (key[0] != previous[0] || key[1] != previous[1] || key[2] != previous[2])
            rank = row;
        std::copy(key, key + 3, previous);
        QString cells;
        for (int c = 1; c <= 5; ++c) {
            // Columns 1 to 5 are the three medal counts, their number and the points; each adds to
            // the sum one index lower, which later fills the same column of the total row.
            sums[c - 1] += medals.int64(c);
            cells += QStringLiteral("<td class=\"m\">%1</td>").arg(medals.int64(c));
        }
        // The rank is filled in first, which is harmless because digits bring in no new marker.
        // The club name and the cells then go in together, so a percent sign in the name is left
        // alone.
        body += QStringLiteral("<tr><td class=\"m\">%1.</td><td>%2</td>%3</tr>\n")
                    .arg(rank)
                    .arg(esc(medals.value(0)), cells);
    }
    QString total;
    for (qint64 sum : sums) total += QStringLiteral("<td class=\"m\">%1</td>").arg(sum);
    const QString html =
        eventHeading(state.eventId) +
        QStringLiteral(
            "<h2>Medaillenspiegel</h2>\n<p class=\"angaben\">Punkte: 3 für einen 1. Platz, 2 für einen "
            "2. Platz, 1 für einen 3. Platz</p>\n<table class=\"medaillen\">\n<thead><tr><th class=\"m\">"
            "Rang</th><th>Verein</th><th class=\"m\">1.</th><th class=\"m\">2.</th><th class=\"m\">3."
            "</th><th class=\"m\">Anzahl</th><th class=\"m\">Punkte</th></tr></thead>\n<tbody>\n%1"
            "<tr class=\"summe\"><td></td><td>Summe</td>%2</tr>\n</tbody>\n</table>\n")
            .arg(body, total);
    return frame(QStringLiteral("Medaillenspiegel"), html, state);
}

// The two counters are joined with a dash so that different pairs cannot look alike: 1 and 23 give
// "1-23", 12 and 3 give "12-3". The script only tests the token for equality.
QByteArray liveStand(Database& db, const LiveSnapshot& state) {
    return QByteArray::number(db.engine().changeCounter()) + '-' + QByteArray::number(state.version);
}
