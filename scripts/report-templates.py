#!/usr/bin/env python3
"""Writes the shipped report templates (resources/Report/*.fr3) in one consistent look.

The templates are data; this script is how they are kept alike. Edit it and run it again, or
edit a template in the designer, after which it is maintained by hand.
"""
from pathlib import Path
from xml.sax.saxutils import quoteattr, escape

OUT = Path(__file__).resolve().parent.parent / "resources" / "Report"
ACCENT = "#1e5a32"
HEAD_FILL = "#e4eee6"
RULE = "#b8c4ba"


def attrs(d):
    return "".join(f" {k}={quoteattr(str(v))}" for k, v in d.items() if v is not None)


class E:
    def __init__(self, tag, children=(), **props):
        self.tag, self.props, self.children = tag, props, list(children)

    def xml(self, indent=0):
        pad = "  " * indent
        long = {k: v for k, v in self.props.items() if isinstance(v, str) and "\n" in v}
        short = {k: v for k, v in self.props.items() if k not in long}
        if not long and not self.children:
            return f"{pad}<{self.tag}{attrs(short)}/>\n"
        out = f"{pad}<{self.tag}{attrs(short)}>\n"
        for k, v in long.items():
            out += f"{pad}  <{k}>{escape(v)}</{k}>\n"
        for c in self.children:
            out += c.xml(indent + 1)
        return out + f"{pad}</{self.tag}>\n"


def text(x, y, w, h, t, style="Zelle", **p):
    return E("text", left=x, top=y, width=w, height=h, text=t, style=style, **p)


def line(x, y, w, h=0, width=0.3, color=ACCENT):
    return E("line", left=x, top=y, width=w, height=h, lineWidth=width, color=color)


def band(kind, height, *children, **p):
    return E("band", children, kind=kind, height=height, **p)


STYLES = [
    E("style", name="Titel", fontSize=15, bold="true", textColor=ACCENT),
    E("style", name="Untertitel", fontSize=11),
    E("style", name="Info", fontSize=9.5, textColor="#444444"),
    E("style", name="Liste", fontSize=14, bold="true"),
    E("style", name="Gruppe", fontSize=11, bold="true", textColor=ACCENT),
    E("style", name="GruppeInfo", fontSize=9, textColor="#444444"),
    E("style", name="Kopf", fontSize=8.5, bold="true"),
    E("style", name="Zelle", fontSize=9.5),
    E("style", name="ZelleFett", fontSize=9.5, bold="true"),
    E("style", name="Klein", fontSize=8, textColor="#444444"),
    E("style", name="Fuss", fontSize=7.5, textColor="#555555"),
    E("style", name="Hinweis", fontSize=10, bold="true", textColor="#a0281e"),
]

# The event, its organiser and emblem; found from the event or from a group.
EVENT_SQL = """select v.Bezeichnung, v.Untertitel, v.Datum, v.Ort, v.ListenMitNamen, v.Grundbeitrag,
  v.Grundbeitrag1, v.Bankverbindung, v.Zahlungstermin, o.Logo,
  COALESCE(o.Bezeichnung, o.Ort) as Veranstalter
from Veranstaltung v left join Verein o on o.id = v.Verein_id
where v.id = COALESCE(:Veranstaltung_id,
  (select g.Veranstaltung_id from Gruppe g where g.id = :Gruppe_id))"""


# An event without an organiser leaves the organiser out.
ORGANISER = "[IIF(E.Veranstalter <> '', ' · Veranstalter: ' + E.Veranstalter, '')]"


def page_header(width):
    return band("PageHeader", 27,
                E("picture", left=0, top=0, width=22, height=22, field="[E.Logo]", fit="KeepAspect"),
                text(26, 0, width - 26, 8, "[E.Bezeichnung]", "Titel", vAlign="AlignTop", wordWrap="true",
                     canGrow="true"),
                text(26, 8, width - 26, 6, "[E.Untertitel]", "Untertitel", vAlign="AlignTop", wordWrap="true",
                     canGrow="true"),
                text(26, 14.5, width - 26, 5, "[E.Datum] in [E.Ort]" + ORGANISER, "Info",
                     format="dddd, d. MMMM yyyy", vAlign="AlignTop", wordWrap="true", canGrow="true"),
                line(0, 24, width, 0, 0.6))


def page_footer(width, note=None):
    """The print time and the page count; a footnote of the list above them on every page."""
    y = 5 if note else 0
    items = [text(0, 0, width, 4.5, note, "Klein", overflow="Shrink")] if note else []
    return band("PageFooter", 7 + y, *items,
                line(0, y + 1, width, 0, 0.3),
                text(0, y + 2, width / 2, 4.5, "Gedruckt am [Date] um [Time] Uhr", "Fuss"),
                text(width / 2, y + 2, width / 2, 4.5, "Seite [Page] von [TotalPages]", "Fuss", hAlign="AlignRight"))


def report(title, variables, datasets, bands, landscape=False, note=None):
    width = 270 if landscape else 183
    page = E("page", [page_header(width)] + bands(width) + [page_footer(width, note)],
             name="Seite1", orientation="Landscape" if landscape else None,
             marginLeft=15, marginRight=12, marginTop=10, marginBottom=10)
    children = [E("variable", name=v) for v in variables]
    children += [E("dataset", name=n, sql=s) for n, s in [("E", EVENT_SQL)] + datasets]
    return E("report", children + STYLES + [page], version=1, title=title, connection="Kranzlwett")


class Col:
    """A column; names and clubs wrap and make their row higher, the rest shrink to fit."""
    def __init__(self, title, width, value, align="AlignLeft", style="Zelle", fmt=None, visible=None, head_visible=None,
                 wrap=False):
        self.title, self.width, self.value, self.align, self.style = title, width, value, align, style
        self.fmt, self.visible, self.head_visible, self.wrap = fmt, visible, head_visible, wrap


def header_row(cols, y, height=6):
    out, x = [], 0
    for c in cols:
        out.append(text(x, y, c.width, height, c.title, "Kopf", hAlign=c.align, fillColor=HEAD_FILL,
                        frame="TB", frameColor=ACCENT, frameWidth=0.3, visibleIf=c.head_visible, overflow="Shrink"))
        x += c.width
    return out


def data_row(cols, height=5.6):
    """A cell per column, each with the row's rule; a cell shown only at times keeps its rule."""
    out, x = [], 0
    rule = dict(frame="B", frameColor=RULE, frameWidth=0.15)
    for c in cols:
        if c.visible:
            out.append(text(x, 0, c.width, height, "", **rule))
        out.append(text(x, 0, c.width, height, c.value, c.style, hAlign=c.align, format=c.fmt,
                        visibleIf=c.visible, wordWrap="true" if c.wrap else None,
                        canGrow="true" if c.wrap else None, overflow=None if c.wrap else "Shrink",
                        **({} if c.visible else rule)))
        x += c.width
    return out


def group_band(cols, condition, heading, info=None, outline=None, new_page=False, dataset="T", note=None):
    """A group header: the group's name, a line about it, and the column titles, repeated on
    every page the group continues on. A note (whether the result is provisional or corrected)
    stands beside the name."""
    width = max(183, sum(c.width for c in cols))
    items = [text(0, 2, width - (70 if note else 0), 6.5, heading, "Gruppe", overflow="Shrink")]
    if note:
        items.append(text(width - 70, 2.5, 70, 6, note, "Hinweis", hAlign="AlignRight", overflow="Shrink"))
    y = 8.5
    if info:
        items.append(text(0, y, sum(c.width for c in cols), 5, info, "GruppeInfo", wordWrap="true",
                          canGrow="true"))
        y += 5.5
    items += header_row(cols, y)
    return band("GroupHeader", y + 6.5, *items, condition=condition, repeatOnNewPage="true", keepTogether="true",
                outline=outline, startNewPage="true" if new_page else None)


def title_band(title, width, sub=None):
    items = [text(0, 1, width, 8, title, "Liste", wordWrap="true", canGrow="true")]
    if sub:
        items.append(text(0, 9, width, 5.5, sub, "Untertitel", wordWrap="true", canGrow="true"))
    return band("ReportTitle", 16 if sub else 11, *items)


# ---------------------------------------------------------------- data sets

PERSON = "TRIM(p.Vorname) || ' ' || TRIM(p.Nachname)"
CLUB = "COALESCE(v.Bezeichnung, v.Ort)"

# A dancer's tie-break results, repetition by repetition ("35,3 / 34,1"), so that the order of the
# places can be read from them; without tie-break entries, the stored tie-break value.
TIE_BREAK_TEXT = """COALESCE((select group_concat(replace(printf('%.1f', x.Wertung), '.', ','), ' / ')
     from (select tr.Wertung from Teilnehmer_Rittern tr where tr.Teilnehmer_id = t.id and tr.id not in (select Teilnehmer_Rittern_id from ReplacedTieBreak)
       and tr.Wertung is not null order by tr.Platz, tr.Wiederholung) x),
   CASE WHEN t.Rittern IS NOT NULL THEN replace(printf('%.1f', t.Rittern), '.', ',') END)"""

PARTICIPANTS = """select g.id as Gruppe_id, g.Bezeichnung as Gruppe, g.Plattler, g.Jahrgang as GruppeJahrgang,
  g.Durchgaenge, g.Gebuehr, rn.Note as ResultNote, COALESCE(rn.Note, '') = 'noch nicht gewertet' as Ungewertet,
  t.id as Teilnehmer_id, t.Nr, t.Platz, t.Wertung, t.WertungAlle, t.AnzeigeAlle,
  t.Rittern, {tie_break} as RitternText, t.Abgesagt, {person} as Name, p.Jahrgang, p.Verein_id, {club} as Verein
from Gruppe g
left join GroupResultNote rn on rn.Gruppe_id = g.id
{join}
left join Verein v on v.id = p.Verein_id
where {where}
order by {order}"""

JOIN = """join Teilnehmer t on t.Gruppe_id = g.id
join Person p on p.id = t.Person_id"""
# A group without (active) participants still gives one row, without a participant.
JOIN_ACTIVE_KEEP_EMPTY = """left join (Teilnehmer t
  join Person p on p.id = t.Person_id) on t.Gruppe_id = g.id and COALESCE(t.Abgesagt, FALSE) = FALSE"""


def participants(where, order, join=JOIN):
    return PARTICIPANTS.format(person=PERSON, club=CLUB, where=where, order=order, join=join,
                               tie_break=TIE_BREAK_TEXT)


GROUP_INFO = "[T.Plattler] · Jahrgang [T.GruppeJahrgang]"

# ---------------------------------------------------------------- result lists


CLUB_TITLE = "[COALESCE(T.Verein, 'ohne Verein')]"
CONTINUED = "[IIF(Continued, ' (Fortsetzung)', '')]"


def club_page_header(width, title=CLUB_TITLE, all_clubs=True):
    """The club's heading, again on every page its list continues on. In a list of all clubs each
    club starts a new page, counts its own pages and is named in the outline."""
    return band("GroupHeader", 10, text(0, 1, width, 8, title + CONTINUED, "Liste", wordWrap="true", canGrow="true"),
                condition="T.Verein_id", repeatOnNewPage="true",
                resetPageNumbers="true" if all_clubs else None, outline=CLUB_TITLE if all_clubs else None)


def result_cols(club=True):
    # An unplaced participant (a group not yet scored) has an empty place.
    cols = [Col("Platz", 13, "[T.Platz].", "AlignCenter", "ZelleFett", visible="T.Platz > 0"),
            Col("Nr.", 11, "[T.Nr]", "AlignCenter"),
            Col("Name", 45 if club else 101, "[T.Name]", wrap=True)]
    if club:
        cols.append(Col("Verein", 56, "[T.Verein]", wrap=True))
    cols += [Col("Wertung", 18, "[T.Wertung]", "AlignRight", "ZelleFett", "0.0"),
             Col("Alle", 16, "[T.WertungAlle]", "AlignRight", fmt="0.0", visible="T.AnzeigeAlle"),
             Col("Rittern", 24, "[T.RitternText]", "AlignRight")]
    return cols


RESULT_NOTE = ("„Alle“: Summe aller Wertungen, angegeben wo sie über den Platz entschied. "
               "„Rittern“: Ergebnis jeder Wiederholung.")


def results(title, club=True, club_pages=False, outline_groups=False, club_title=None):
    cols = result_cols(club)

    def bands(width):
        out = [title_band(title, width)] if title else []
        if club_pages or club_title:
            out.append(club_page_header(width, club_title or CLUB_TITLE, all_clubs=club_pages))
        out.append(group_band(cols, "T.Gruppe_id", "[T.Gruppe]", GROUP_INFO,
                              outline="[T.Gruppe]" if outline_groups else None, note="[T.ResultNote]"))
        # A group without marks shows its note, not a list of empty places.
        out.append(band("MasterData", 5.6, *data_row(cols), dataSet="T",
                        visibleIf="T.Teilnehmer_id > 0 and not T.Ungewertet"))
        out.append(band("GroupFooter", 3))
        if club_pages or club_title:
            out.append(band("GroupFooter", 0.1))
        return out
    return bands


# ---------------------------------------------------------------- start lists


def start_cols(club=True):
    cols = [Col("Nr.", 14, "[T.Nr]", "AlignCenter", "ZelleFett"),
            Col("Name", 70 if club else 120, "[T.Name]", wrap=True)]
    if club:
        cols.append(Col("Verein", 74, "[T.Verein]", wrap=True))
    cols.append(Col("Jahrgang", 25, "[T.Jahrgang]", "AlignCenter"))
    return cols


def starts(title, club_pages=False, outline_groups=False, club=True, sub=None, club_title=None):
    cols = start_cols(club)

    def bands(width):
        out = [title_band(title, width, sub)] if title else []
        if club_pages or club_title:
            out.append(club_page_header(width, club_title or CLUB_TITLE, all_clubs=club_pages))
        out.append(group_band(cols, "T.Gruppe_id", "[T.Gruppe]", GROUP_INFO,
                              outline="[T.Gruppe]" if outline_groups else None))
        out.append(band("MasterData", 5.6, *data_row(cols), dataSet="T", visibleIf="T.Teilnehmer_id > 0"))
        out.append(band("GroupFooter", 7, text(0, 0.5, width, 5, "[COUNT()] Teilnehmer", "Klein",
                                                hAlign="AlignRight")))
        if club_pages or club_title:
            out.append(band("GroupFooter", 0.1))
        return out
    return bands


ACTIVE = "COALESCE(t.Abgesagt, FALSE) = FALSE"
EVENT_GROUPS = "g.Veranstaltung_id = :Veranstaltung_id"
CLUB_FILTER = "p.Verein_id = :Verein_id"

TEMPLATES = {}

TEMPLATES["ErgebnisGruppe"] = report(
    "Ergebnisliste der Gruppe", ["Gruppe_id"],
    [("T", participants("g.id = :Gruppe_id", "COALESCE(t.Platz, 9999), t.Nr", JOIN_ACTIVE_KEEP_EMPTY))],
    results("Ergebnisliste"), note=RESULT_NOTE)

TEMPLATES["GesamtErgebnis"] = report(
    "Gesamtergebnis", ["Veranstaltung_id"],
    [("T", participants(EVENT_GROUPS, "g.Sort, g.id, COALESCE(t.Platz, 9999), t.Nr", JOIN_ACTIVE_KEEP_EMPTY))],
    results("Gesamtergebnis", outline_groups=True), note=RESULT_NOTE)

TEMPLATES["GesamtErgebnis_Verein"] = report(
    "Gesamtergebnis des Vereins", ["Veranstaltung_id", "Verein_id"],
    [("T", participants(f"{EVENT_GROUPS} and {CLUB_FILTER} and {ACTIVE}",
                        "g.Sort, g.id, COALESCE(t.Platz, 9999), t.Nr"))],
    results(None, club=False, outline_groups=True, club_title="Gesamtergebnis für [T.Verein]"), note=RESULT_NOTE)

# Participants without a club come last, under "ohne Verein".
TEMPLATES["GesamtErgebnisVereine"] = report(
    "Gesamtergebnisse aller Vereine", ["Veranstaltung_id"],
    [("T", participants(f"{EVENT_GROUPS} and {ACTIVE}",
                        f"v.id IS NULL, {CLUB} collate german, p.Verein_id, g.Sort, g.id, COALESCE(t.Platz, 9999), t.Nr"))],
    results("Gesamtergebnis je Verein", club=False, club_pages=True), note=RESULT_NOTE)

TEMPLATES["StartlisteGruppe"] = report(
    "Startliste der Gruppe", ["Gruppe_id", "Durchgang"],
    [("T", participants("g.id = :Gruppe_id", "COALESCE(t.Nr, 9999), p.Nachname collate german", JOIN_ACTIVE_KEEP_EMPTY))],
    starts("Startliste", sub="[Durchgang]. Durchgang"))

TEMPLATES["Startliste_Verein"] = report(
    "Startliste des Vereins", ["Veranstaltung_id", "Verein_id"],
    [("T", participants(f"{EVENT_GROUPS} and {CLUB_FILTER} and {ACTIVE}", "g.Sort, g.id, COALESCE(t.Nr, 9999)"))],
    starts(None, outline_groups=True, club=False, club_title="Startliste für [T.Verein]"))

TEMPLATES["StartlisteVereine"] = report(
    "Startlisten aller Vereine", ["Veranstaltung_id"],
    [("T", participants(f"{EVENT_GROUPS} and {ACTIVE}",
                        f"v.id IS NULL, {CLUB} collate german, p.Verein_id, g.Sort, g.id, COALESCE(t.Nr, 9999)"))],
    starts("Startlisten je Verein", club_pages=True, club=False))

TEMPLATES["Meldeliste_Verein"] = report(
    "Gemeldete Teilnehmer des Vereins", ["Veranstaltung_id", "Verein_id"],
    [("T", participants(f"{EVENT_GROUPS} and {CLUB_FILTER}", "g.Sort, g.id, p.Nachname collate german, p.Vorname collate german"))],
    lambda width: [
        club_page_header(width, "Gemeldete Teilnehmer – [T.Verein]", all_clubs=False),
        group_band(cols := [Col("Name", 110, "[T.Name]", wrap=True), Col("Jahrgang", 25, "[T.Jahrgang]", "AlignCenter"),
                            Col("Start-Nr.", 22, "[T.Nr]", "AlignCenter"),
                            Col("", 26, "[IIF(T.Abgesagt, 'abgesagt', '')]", "AlignCenter")],
                   "T.Gruppe_id", "[T.Gruppe]", GROUP_INFO, outline="[T.Gruppe]"),
        band("MasterData", 5.6, *data_row(cols), dataSet="T"),
        band("GroupFooter", 7, text(0, 0.5, width, 5, "[COUNT()] gemeldet", "Klein", hAlign="AlignRight")),
        band("GroupFooter", 0.1),
        band("ReportSummary", 10, text(0, 3, width, 6, "Gemeldet insgesamt: [COUNT()] Teilnehmer", "ZelleFett")),
    ])

# ---------------------------------------------------------------- journal of corrections

JOURNAL_SQL = f"""select j.id, j.ChangedAt, g.Bezeichnung as Gruppe,
  case j.Kind when 'place' then 'Platz' else 'Wertung' end as Art,
  t.Nr, {PERSON} as Name,
  TRIM(COALESCE(r.Vorname, '') || ' ' || COALESCE(r.Nachname, '')) as Richter,
  case when j.Kind = 'place' then ''
       when j.Teilnehmer_Rittern_id is not null then 'Rittern Pl. ' || tr.Platz || ', ' || tr.Wiederholung || '. Wdh.'
       else j.Durchgang || '. Durchgang' end as Wertung,
  case when j.Kind = 'place' then COALESCE(CAST(j.OldValue as integer) || '.', '')
       else replace(printf('%.1f', j.OldValue), '.', ',') end as Alt,
  case when j.Kind = 'place' then CAST(j.NewValue as integer) || '.'
       else replace(printf('%.1f', j.NewValue), '.', ',') end as Neu,
  TRIM(COALESCE(j.UserName, '') || ' @ ' || COALESCE(j.Computer, '')) as Rechner
from MarkJournal j
join Gruppe g on g.id = j.Gruppe_id
left join Teilnehmer t on t.id = j.Teilnehmer_id
left join Person p on p.id = t.Person_id
left join Richter r on r.id = j.Richter_id
left join Teilnehmer_Rittern tr on tr.id = j.Teilnehmer_Rittern_id
where j.Kind in ('correction', 'place')
  and g.Veranstaltung_id = COALESCE(:Veranstaltung_id, (select x.Veranstaltung_id from Gruppe x where x.id = :Gruppe_id))
  and (COALESCE(:Gruppe_id, 0) = 0 or j.Gruppe_id = :Gruppe_id)
order by j.ChangedAt, j.id"""

JOURNAL_COLS = [Col("Zeit", 27, "[K.ChangedAt]", fmt="dd.MM.yyyy HH:mm:ss"),
                Col("Gruppe", 40, "[K.Gruppe]", wrap=True),
                Col("Art", 15, "[K.Art]"),
                Col("Nr.", 10, "[K.Nr]", "AlignCenter"),
                Col("Name", 45, "[K.Name]", wrap=True),
                Col("Preisrichter", 38, "[K.Richter]", wrap=True),
                Col("Wertung", 32, "[K.Wertung]"),
                Col("Alt", 13, "[K.Alt]", "AlignRight"),
                Col("Neu", 13, "[K.Neu]", "AlignRight", "ZelleFett"),
                Col("Rechner", 37, "[K.Rechner]", wrap=True)]

TEMPLATES["Änderungsprotokoll"] = report(
    "Änderungsprotokoll", ["Veranstaltung_id", "Gruppe_id"], [("K", JOURNAL_SQL)],
    lambda width: [
        title_band("Änderungsprotokoll", width,
                   "Berichtigte Wertungen in zeitlicher Folge, mit den Plätzen, die sich dadurch änderten"),
        band("GroupHeader", 8, *header_row(JOURNAL_COLS, 1), condition="1", repeatOnNewPage="true"),
        band("MasterData", 5.6, *data_row(JOURNAL_COLS), dataSet="K"),
        band("ReportSummary", 10, text(0, 3, width, 6, "Einträge: [COUNT()]", "Klein")),
    ], landscape=True)

# ---------------------------------------------------------------- medal table

TEMPLATES["Sonderliste"] = report(
    "Medaillenspiegel", ["Veranstaltung_id"],
    [("M", f"""select RANK() OVER (ORDER BY m.Punkte DESC, m.Platz1 DESC, m.Platz2 DESC) as Rang, {CLUB} as Verein,
  m.Platz1, m.Platz2, m.Platz3, m.Anzahl, m.Punkte
from tmpMedallienspiegel m
left join Verein v on v.id = m.Verein_id
where m.Veranstaltung_id = :Veranstaltung_id
order by m.Punkte desc, m.Platz1 desc, m.Platz2 desc, Verein collate german""")],
    lambda width: [
        title_band("Medaillenspiegel", width, "Punkte: 3 für einen 1. Platz, 2 für einen 2. Platz, 1 für einen 3. Platz"),
        band("GroupHeader", 8, *header_row(cols := [
            Col("Rang", 15, "[M.Rang].", "AlignCenter", "ZelleFett"), Col("Verein", 83, "[M.Verein]", wrap=True),
            Col("1. Plätze", 17, "[M.Platz1]", "AlignCenter"), Col("2. Plätze", 17, "[M.Platz2]", "AlignCenter"),
            Col("3. Plätze", 17, "[M.Platz3]", "AlignCenter"), Col("Anzahl", 17, "[M.Anzahl]", "AlignCenter"),
            Col("Punkte", 17, "[M.Punkte]", "AlignCenter", "ZelleFett")], 1), condition="1", repeatOnNewPage="true"),
        band("MasterData", 6, *data_row(cols, 6), dataSet="M"),
        band("ReportSummary", 10, text(0, 2, 98, 6, "Summe", "ZelleFett"),
             text(98, 2, 17, 6, "[SUM(M.Platz1)]", "ZelleFett", hAlign="AlignCenter"),
             text(115, 2, 17, 6, "[SUM(M.Platz2)]", "ZelleFett", hAlign="AlignCenter"),
             text(132, 2, 17, 6, "[SUM(M.Platz3)]", "ZelleFett", hAlign="AlignCenter"),
             text(149, 2, 17, 6, "[SUM(M.Anzahl)]", "ZelleFett", hAlign="AlignCenter"),
             text(166, 2, 17, 6, "[SUM(M.Punkte)]", "ZelleFett", hAlign="AlignCenter")),
    ])

# ---------------------------------------------------------------- judges' marks of all groups

JUDGE_COLS = "".join(
    f",\n  max(case when gr.Nr = {n} then w.Wertung end) as R{n},"
    f" max(case when gr.Nr = {n} then w.gewertet end) as G{n}" for n in range(1, 8))
JUDGE_NAMES = "".join(
    f",\n  (select r.id from Gruppe_Richter x join Richter r on r.id = x.Richter_id"
    f" where x.Gruppe_id = g.id and x.Nr = {n}) as Richter{n}" for n in range(1, 8)) + """,
  (select group_concat(j.Nr || ' ' || j.Name, ' · ') from (select x.Nr, TRIM(r.Vorname) || ' ' || TRIM(r.Nachname)
     as Name from Gruppe_Richter x join Richter r on r.id = x.Richter_id where x.Gruppe_id = g.id order by x.Nr) j)
  as Richter"""

# A mark is a number; a struck one is shown in brackets by its format, so it stays a number in a
# spreadsheet. A withdrawn participant has "abgesagt" in place of score and place.
MARK_COLS = [Col("Nr.", 11, "[W.Nr]", "AlignCenter", "ZelleFett"), Col("Name", 50, "[W.Name]", wrap=True),
             Col("Verein", 60, "[W.Verein]", wrap=True), Col("Dg.", 10, "[W.Durchgang]", "AlignCenter")] + [
    Col(f"[IIF(W.Richter{n} <> '', '{n}', '')]", 16, f"[W.R{n}]", "AlignCenter", fmt="0.0", visible=f"W.G{n} <> 0")
    for n in range(1, 8)] + [
    Col("Wertung", 17, "[W.Wertung]", "AlignRight", "ZelleFett", "0.0", visible="not W.Abgesagt"),
    Col("Platz", 10, "[W.Platz]", "AlignCenter", visible="not W.Abgesagt")]
MARKS_LEFT = 11 + 50 + 60 + 10


def struck_marks():
    return [text(MARKS_LEFT + 16 * (n - 1), 0, 16, 5.6, f"[W.R{n}]", hAlign="AlignCenter", format="(0.0)",
                 visibleIf=f"W.G{n} = 0", overflow="Shrink")
            for n in range(1, 8)]


def withdrawn():
    return [text(MARKS_LEFT + 16 * 7, 0, 27, 5.6, "abgesagt", "ZelleFett", hAlign="AlignCenter",
                 visibleIf="W.Abgesagt")]


TEMPLATES["RichterWertungenAlleGruppen"] = report(
    "Wertungen aller Preisrichter", ["Veranstaltung_id"],
    [("W", f"""select g.id as Gruppe_id, g.Bezeichnung as Gruppe, g.Plattler, g.Jahrgang as GruppeJahrgang,
  t.id as Teilnehmer_id, t.Nr, {PERSON} as Name, {CLUB} as Verein, w.Durchgang, t.Wertung, t.Platz,
  t.Abgesagt{JUDGE_COLS}{JUDGE_NAMES}
from Gruppe g
join Teilnehmer t on t.Gruppe_id = g.id
join Person p on p.id = t.Person_id
left join Verein v on v.id = p.Verein_id
join Wertung w on w.Teilnehmer_id = t.id
left join Gruppe_Richter gr on gr.Gruppe_id = g.id and gr.Richter_id = w.Richter_id
where g.Veranstaltung_id = :Veranstaltung_id
group by g.id, t.id, w.Durchgang
order by g.Sort, g.id, COALESCE(t.Nr, 9999), t.id, w.Durchgang""")],
    lambda width: [
        title_band("Wertungen der Preisrichter", width,
                   "Wertungen nach der Nummer des Preisrichters, gestrichene Wertungen in Klammern"),
        band("GroupHeader", 22.5, text(0, 2, width, 6.5, "[W.Gruppe]", "Gruppe", overflow="Shrink"),
             text(0, 8.5, width, 5, "[W.Plattler] · Jahrgang [W.GruppeJahrgang] · Preisrichter: [W.Richter]",
                  "GruppeInfo", wordWrap="true", canGrow="true"),
             *header_row(MARK_COLS, 14.5, 7),
             condition="W.Gruppe_id", repeatOnNewPage="true", keepTogether="true", outline="[W.Gruppe]"),
        # The rounds of a participant stay on one page.
        band("GroupHeader", 0, condition="W.Teilnehmer_id", keepTogether="true"),
        band("MasterData", 5.6, *data_row(MARK_COLS), *struck_marks(), *withdrawn(), dataSet="W"),
        band("GroupFooter", 0),
        band("GroupFooter", 4),
    ], landscape=True)

# ---------------------------------------------------------------- judges' sheets


def mark_boxes(x, rounds_expr, n_boxes, width=26, labels=None):
    """Boxes for the marks; with one box, the round named by the variable."""
    out = []
    for k in range(n_boxes):
        out.append(E("rect", left=x + k * width + 2, top=1, width=width - 4, height=9, lineWidth=0.35,
                     color="#000000", visibleIf=None if n_boxes == 1 else f"{rounds_expr} >= {k + 1}"))
    return out


ROW = 6.8  # a hand-written mark needs a box of 6 mm; 28 participants fit one page


def sheet(ds, per_judge, with_names, rounds, title, rounds_expr="S.Durchgaenge", note=None, page_per_judge=True):
    """A judge's sheet: a row per participant with a box per round for the mark. Sheets that
    do not need a page of their own (tie-breaks) share pages, each kept whole."""
    def bands(width):
        names_visible = None if with_names is True else "E.ListenMitNamen"
        box_w = 26
        n = rounds
        boxes_x = width - n * box_w
        name_w = boxes_x - 16
        heads = header_row([Col("Nr.", 16, "", "AlignCenter")], 0, 7)
        if with_names:
            heads += [text(16, 0, name_w * 0.5, 7, "Name", "Kopf", visibleIf=names_visible),
                      text(16 + name_w * 0.5, 0, name_w * 0.5, 7, "Verein", "Kopf", visibleIf=names_visible)]
        for k in range(n):
            label = "Wertung" if n == 1 else f"{k + 1}. Durchgang"
            heads.append(text(boxes_x + k * box_w, 0, box_w, 7, label, "Kopf", hAlign="AlignCenter",
                              fillColor=HEAD_FILL, frame="TB", frameColor=ACCENT, frameWidth=0.3,
                              visibleIf=None if n == 1 else f"S.Durchgaenge >= {k + 1}"))
        heads.insert(0, text(16, 0, name_w, 7, "", "Kopf", fillColor=HEAD_FILL, frame="TB", frameColor=ACCENT,
                             frameWidth=0.3))
        judge_line = ("Preisrichter [S.RichterNr]: [S.Richter]" if per_judge
                      else "Preisrichter: ______________________________   Nr.: _____")
        group_head = [text(0, 1, width, 7, title, "Liste", overflow="Shrink"),
                      text(0, 8.5, width, 6, "[S.Gruppe] · [S.Plattler] · Jahrgang [S.GruppeJahrgang]", "Gruppe",
                           wordWrap="true", canGrow="true"),
                      text(0, 15, width, 6, judge_line, "Untertitel", overflow="Shrink")]
        if note:
            group_head.append(text(0, 21, width, 5, note, "GruppeInfo"))
        y = 27 if note else 22
        out = [band("GroupHeader", y + 8, *group_head,
                    *[E(h.tag, h.children, **{**h.props, "top": y}) for h in heads],
                    condition="S.Richter_id" if per_judge else "S.Gruppe_id",
                    startNewPage="true" if page_per_judge else None,
                    resetPageNumbers="true" if per_judge and page_per_judge else None,
                    keepTogether=None if page_per_judge else "true",
                    repeatOnNewPage="true", outline="[S.Richter]" if per_judge else None),
               band("MasterData", ROW, text(0, 0, 16, ROW, "[S.Nr]", "Liste", hAlign="AlignCenter", frame="B",
                                            frameColor=RULE, frameWidth=0.15),
                    text(16, 0, name_w, ROW, "", frame="B", frameColor=RULE, frameWidth=0.15),
                    *([text(16, 0, name_w * 0.5, ROW, "[S.Name]", visibleIf=names_visible, wordWrap="true",
                            overflow="Shrink"),
                       text(16 + name_w * 0.5, 0, name_w * 0.5, ROW, "[S.Verein]", "Klein", visibleIf=names_visible,
                            wordWrap="true", overflow="Shrink")] if with_names else []),
                    *[E("rect", left=boxes_x + k * box_w + 3, top=0.4, width=box_w - 6, height=ROW - 0.8, lineWidth=0.35,
                        color="#000000", visibleIf=None if n == 1 else f"S.Durchgaenge >= {k + 1}")
                      for k in range(n)],
                    dataSet="S"),
               band("GroupFooter", 13, text(0, 5, 70, 5, "Unterschrift Preisrichter:", "Info"),
                    line(45, 10, 80, 0, 0.3, "#000000"))]
        return out
    return bands


def sheet_sql(extra_where, tie_break=False, judge_filter=""):
    source = ("join Teilnehmer_Rittern tr on tr.Teilnehmer_id = t.id "
              "and tr.Platz = :Platz and tr.Wiederholung = :Wiederholung and tr.id not in (select Teilnehmer_Rittern_id from ReplacedTieBreak)"
              if tie_break else "")
    return f"""select g.id as Gruppe_id, g.Bezeichnung as Gruppe, g.Plattler, g.Jahrgang as GruppeJahrgang,
  g.Durchgaenge, t.Nr, {PERSON} as Name, {CLUB} as Verein,
  r.id as Richter_id, gr.Nr as RichterNr, TRIM(r.Vorname) || ' ' || TRIM(r.Nachname) as Richter
from Gruppe g
join Teilnehmer t on t.Gruppe_id = g.id {source}
join Person p on p.id = t.Person_id
left join Verein v on v.id = p.Verein_id
join Gruppe_Richter gr on gr.Gruppe_id = g.id
join Richter r on r.id = gr.Richter_id
where g.id = :Gruppe_id and {ACTIVE}{extra_where}{judge_filter}
order by gr.Nr, r.id, COALESCE(t.Nr, 9999), t.id"""


def simple_sql():
    return f"""select g.id as Gruppe_id, g.Bezeichnung as Gruppe, g.Plattler, g.Jahrgang as GruppeJahrgang,
  g.Durchgaenge, t.Nr, {PERSON} as Name, {CLUB} as Verein
from Gruppe g
join Teilnehmer t on t.Gruppe_id = g.id
join Person p on p.id = t.Person_id
left join Verein v on v.id = p.Verein_id
where g.id = :Gruppe_id and {ACTIVE}
order by COALESCE(t.Nr, 9999), t.id"""


JUDGE_VARS = ["Gruppe_id", "Durchgang"]
for suffix, n in (("", 1), ("2", 2), ("3", 3)):
    title = "Wertungsliste – [Durchgang]. Durchgang" if n == 1 else "Wertungsliste"
    TEMPLATES[f"PreisrichterWertung{suffix}"] = report(
        "Wertungsliste für Preisrichter", JUDGE_VARS, [("S", sheet_sql(""))],
        sheet("S", True, "cond", n, title))
    TEMPLATES[f"PreisrichterWertung_einfach{suffix}"] = report(
        "Wertungsliste mit Namen", JUDGE_VARS, [("S", simple_sql())],
        sheet("S", False, True, n, title))
    TEMPLATES[f"PreisrichterWertungRittern{suffix}"] = report(
        "Wertungsliste Rittern", ["Gruppe_id", "Wiederholung", "Platz"],
        [("S", sheet_sql("", tie_break=True))],
        sheet("S", True, "cond", n, "Rittern um Platz [Platz] – [Wiederholung]. Wiederholung",
              page_per_judge=False))

TEMPLATES["PreisrichterWertungEinzeln"] = report(
    "Wertungsliste eines Preisrichters", ["Richter_id", "Gruppe_id", "Durchgang"],
    [("S", sheet_sql("", judge_filter=" and r.id = :Richter_id"))],
    sheet("S", True, "cond", 3, "Wertungsliste"))

# ---------------------------------------------------------------- fees

FEES_SQL = """select vv.Verein_id, {club} as Verein, v.Ansprechpartner,
  g.Bezeichnung as Gruppe, g.Gebuehr, t.Nr, {person} as Name, t.Abgesagt,
  CASE WHEN t.id IS NULL THEN 1 ELSE 0 END as OhneTeilnehmer
from Veranstaltung_Verein vv
join Verein v on v.id = vv.Verein_id
left join (Person p
  join Teilnehmer t on t.Person_id = p.id
  join Gruppe g on g.id = t.Gruppe_id and g.Veranstaltung_id = :Veranstaltung_id) on p.Verein_id = vv.Verein_id
where vv.Veranstaltung_id = :Veranstaltung_id{where}
order by Verein collate german, vv.Verein_id, g.Sort, g.id, p.Nachname collate german, p.Vorname collate german"""


def fee_bands(all_clubs):
    def bands(width):
        cols = [Col("Gruppe", 75, "[B.Gruppe]", wrap=True),
                Col("Name", 75, "[B.Name]" + "[IIF(B.Abgesagt, ' (abgesagt)', '')]", wrap=True),
                Col("Beitrag", 33, "[B.Gebuehr]", "AlignRight", fmt="#,##0.00 €")]
        head = [text(0, 1, width, 8, "Beitragsaufstellung", "Liste"),
                text(0, 9.5, width, 6.5, "[B.Verein]" + CONTINUED, "Gruppe", wordWrap="true", canGrow="true"),
                text(0, 16, width, 5, "z. Hd. [B.Ansprechpartner]", "Info", visibleIf="B.Ansprechpartner <> ''",
                     overflow="Shrink"),
                text(0, 23, width, 5, "Teilnehmende Vereine zahlen einen Grundbeitrag und für jeden Teilnehmer den "
                     "Beitrag seiner Gruppe.", "GruppeInfo", visibleIf="B.OhneTeilnehmer = 0"),
                text(0, 23, width, 5, "Für angemeldete Vereine ohne Teilnehmer fällt der Beitrag für "
                     "Nichtteilnehmer an.", "GruppeInfo", visibleIf="B.OhneTeilnehmer = 1")]
        head += [E(h.tag, h.children, **{**h.props, "top": 30, "visibleIf": "B.OhneTeilnehmer = 0"})
                 for h in header_row(cols, 30)]
        base = "IIF(B.OhneTeilnehmer = 1, E.Grundbeitrag1, COALESCE(E.Grundbeitrag, 0))"
        foot = [text(0, 1, 150, 6, "[IIF(B.OhneTeilnehmer = 1, 'Beitrag für Nichtteilnehmer', 'Grundbeitrag')]",
                     "Zelle"),
                text(150, 1, 33, 6, f"[{base}]", "Zelle", hAlign="AlignRight", format="#,##0.00 €"),
                text(0, 7, 150, 6, "Beiträge der Teilnehmer ([COUNT(B.Name)])", "Zelle",
                     visibleIf="B.OhneTeilnehmer = 0"),
                text(150, 7, 33, 6, "[SUM(B.Gebuehr)]", "Zelle", hAlign="AlignRight", format="#,##0.00 €",
                     visibleIf="B.OhneTeilnehmer = 0"),
                text(0, 14, 150, 7, "Gesamtbetrag", "Liste", fillColor=HEAD_FILL, frame="TB", frameColor=ACCENT,
                     frameWidth=0.4),
                text(150, 14, 33, 7, f"[{base} + SUM(B.Gebuehr)]", "Liste", hAlign="AlignRight",
                     format="#,##0.00 €", fillColor=HEAD_FILL, frame="TB", frameColor=ACCENT, frameWidth=0.4),
                text(0, 26, width, 5.5, "Bitte überweisen Sie den Gesamtbetrag bis zum [E.Zahlungstermin] "
                     "auf das Konto:", "Zelle", format="dd.MM.yyyy"),
                text(0, 32, width, 5.5, "[E.Bankverbindung]", "ZelleFett", wordWrap="true", canGrow="true"),
                text(0, 38, width, 5.5, "Verwendungszweck: [E.Bezeichnung] – [B.Verein]", "Zelle", wordWrap="true",
                     canGrow="true"),
                text(0, 50, width, 5.5, "Vielen Dank[IIF(E.Veranstalter <> '', ' – ' + E.Veranstalter, '')]", "Info", overflow="Shrink")]
        return [band("GroupHeader", 37, *head, condition="B.Verein_id", startNewPage="true" if all_clubs else None,
                     resetPageNumbers="true" if all_clubs else None,
                     repeatOnNewPage="true", keepTogether="true", outline="[B.Verein]" if all_clubs else None),
                band("MasterData", 5.6, *data_row(cols), dataSet="B", visibleIf="B.OhneTeilnehmer = 0"),
                band("GroupFooter", 58, *foot)]
    return bands


TEMPLATES["Beiträge_Vereine"] = report(
    "Beitragsaufstellungen aller Vereine", ["Veranstaltung_id"],
    [("B", FEES_SQL.format(club=CLUB, person=PERSON, where=""))], fee_bands(True))
TEMPLATES["Beiträge_Verein"] = report(
    "Beitragsaufstellung", ["Veranstaltung_id", "Verein_id"],
    [("B", FEES_SQL.format(club=CLUB, person=PERSON, where=" and vv.Verein_id = :Verein_id"))], fee_bands(False))
TEMPLATES["Beiträge_VereinNicht"] = report(
    "Beitragsaufstellung (Nichtteilnehmer)", ["Veranstaltung_id", "Verein_id"],
    [("B", f"""select v.id as Verein_id, {CLUB} as Verein, v.Ansprechpartner, NULL as Gruppe, NULL as Gebuehr,
  NULL as Nr, NULL as Name, NULL as Abgesagt, 1 as OhneTeilnehmer
from Verein v where v.id = :Verein_id""")], fee_bands(False))


# ---------------------------------------------------------------- judge analysis

# The program works the figures out and puts them, with the chart's picture, in two work tables
# just before it runs this template.
ANALYSIS_COLS = [Col("Nr.", 10, "[A.Nr]", "AlignCenter", "ZelleFett"),
                 Col("Preisrichter", 45, "[A.Richter]", wrap=True),
                 Col("Verein", 45, "[A.Verein]", wrap=True),
                 Col("Wertungen", 18, "[A.Wertungen]", "AlignRight"),
                 Col("Mittel", 16, "[A.Mittel]", "AlignRight"),
                 Col("Abweichung", 20, "[A.Abweichung]", "AlignRight", "ZelleFett"),
                 Col("Gestrichen", 20, "[A.Gestrichen]", "AlignRight"),
                 Col("Rangübereinst.", 28, "[A.Rang]", "AlignRight"),
                 Col("Eigener Verein", 34, "[A.EigenerVerein]", "AlignRight"),
                 Col("Andere Vereine", 34, "[A.AndereVereine]", "AlignRight")]

TEMPLATES["Richteranalyse"] = report(
    "Richteranalyse", ["Veranstaltung_id", "Gruppe_id"],
    [("A", "select * from JudgeAnalysisRow order by Pos"), ("I", "select * from JudgeAnalysisInfo")],
    lambda width: [
        title_band("Richteranalyse", width, "[I.Umfang] · [I.Grundlage]"),
        band("GroupHeader", 8, *header_row(ANALYSIS_COLS, 1), condition="1", repeatOnNewPage="true"),
        band("MasterData", 5.6, *data_row(ANALYSIS_COLS), dataSet="A"),
        band("ReportSummary", 90,
             text(0, 2, width, 10, "[I.Erlaeuterung]", "Klein", wordWrap="true", canGrow="true"),
             E("picture", left=0, top=13, width=width, height=75, field="[I.Diagramm]", fit="KeepAspect"),
             keepTogether="true"),
    ], landscape=True)

# ---------------------------------------------------------------- returned entry forms

# What the club's returned forms brought: the dancers entered, then the rows not taken with their
# row in the form and the reason, to send back to the club as a confirmation.
ENTRY_LOG = """select l.Nachname, l.Vorname, TRIM(l.Nachname) || ' ' || TRIM(l.Vorname) as Name, l.Jahrgang,
  COALESCE(g.Bezeichnung, l.Gruppe) as Gruppe, l.Result as Ergebnis, strftime('%d.%m.%Y', l.ReadAt) as Eingang,
  l.Verein_id, COALESCE(v.Bezeichnung, v.Ort) as Verein, l.Result = 'abgelehnt' as Abgelehnt,
  CASE WHEN l.Result = 'abgelehnt' THEN 'Nicht eingetragen' ELSE 'Eingetragen' END as Abschnitt,
  CASE WHEN l.Result = 'abgelehnt'
    THEN 'Zeile ' || l.Line || COALESCE(' in ' || l.FileName, '') || ': ' || COALESCE(l.Note, '')
    ELSE COALESCE(l.Note, '') END as Bemerkung
from EntryLog l
left join Gruppe g on g.id = l.Gruppe_id
left join Verein v on v.id = l.Verein_id
where l.Veranstaltung_id = :Veranstaltung_id and l.Verein_id = :Verein_id
order by Abgelehnt, CASE WHEN l.Result = 'abgelehnt' THEN l.id ELSE 0 END, g.Sort, g.id,
  l.Nachname collate german, l.Vorname collate german"""

ENTRY_LOG_COLS = [Col("Name", 48, "[T.Name]", wrap=True), Col("Jahrgang", 17, "[T.Jahrgang]", "AlignCenter"),
                  Col("Gruppe", 34, "[T.Gruppe]", wrap=True), Col("Eingang", 20, "[T.Eingang]", "AlignCenter"),
                  Col("Ergebnis", 22, "[T.Ergebnis]"), Col("Bemerkung", 42, "[T.Bemerkung]", wrap=True)]

TEMPLATES["Meldungen_Verein"] = report(
    "Meldungen des Vereins", ["Veranstaltung_id", "Verein_id"], [("T", ENTRY_LOG)],
    lambda width: [
        club_page_header(width, "Meldungen – [T.Verein]", all_clubs=False),
        group_band(ENTRY_LOG_COLS, "T.Abgelehnt", "[T.Abschnitt]"),
        band("MasterData", 5.6, *data_row(ENTRY_LOG_COLS), dataSet="T"),
        band("GroupFooter", 7, text(0, 0.5, width, 5, "Zeilen: [COUNT()]", "Klein", hAlign="AlignRight")),
        band("GroupFooter", 0.1),
    ],
    note="Eingetragen: so wie die Teilnehmer für die Veranstaltung gemeldet sind. Nicht eingetragen: bitte "
         "berichtigt noch einmal senden.")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, root in TEMPLATES.items():
        (OUT / f"{name}.fr3").write_text('<?xml version="1.0" encoding="UTF-8"?>\n' + root.xml(), encoding="utf-8")
    print(f"{len(TEMPLATES)} templates written to {OUT}")


if __name__ == "__main__":
    main()
