/*
 * Turns a template and its data into finished pages, an outline and rows for table exports.
 * Layout::run() takes the template's pages in turn: runPage() compiles the bands, opens the data
 * sets and walks the master records, and emitBand() lays out a band, breaks the page where needed
 * and adds the results. Expressions read their values back through Layout itself, so the current
 * row, line and page number must be set before a band is measured or printed. Page totals and
 * outline nesting wait until the last page exists.
 */
#include "ReportLayout.h"

#include "Expression.h"
#include "ReportError.h"
#include "ReportModel.h"
#include "platform/sql/Query.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <map>
#include <queue>
#include <utility>

namespace {

// Stands for the page count until the last page is known.
const QString kTotalPagesMark = QStringLiteral("\u0002TotalPages\u0003");

// A data set of the template with its query and the record expressions currently read. The query
// is created on first opening and then reused, as a detail is opened again for each master record.
struct DataSetState {
    const ReportDataSet* def = nullptr;
    std::unique_ptr<Query> query;
    QHash<QString, int> fields;  // lower-case name -> column
    int row = 0;

    // False before opening, on an empty result and past the last record; field() then yields NULL
    // instead of failing.
    bool hasRow() const { return query && row >= 0 && row < query->recordCount(); }
};

// An object with its expressions parsed and its style resolved once per report page, so that
// printing a record only evaluates. The object pointer belongs to the template, which must outlive
// the layout.
struct CompiledObject {
    const ReportObject* object = nullptr;
    Expression visibleIf;
    TemplateText text;  // text, or a picture's field
    Expression checked;
    QFont font;
    QColor textColor;
    QImage picture;  // a picture from a file
};

struct CompiledBand {
    const ReportBand* band = nullptr;
    Expression condition;
    Expression visibleIf;
    TemplateText outline;
    std::vector<CompiledObject> objects;
    // The group condition's value at the record last visited; a different value at the next one
    // starts a new group.
    QVariant groupValue;
    double reservedHeight = 0;
};

// The running total behind one aggregate in one expression. Two uses of the same sum have a state
// each, since they may sit in bands that reset at different times.
struct AggregateState {
    Expression::AggregateUse use;
    // Page totals restart on each new page and group totals at the group's header; report totals
    // run through all records of the report page.
    enum Scope { Report, Page, Group } scope = Report;
    int groupLevel = 0;
    double sum = 0, min = 0, max = 0;
    qint64 count = 0;

    void reset() {
        sum = min = max = 0;
        count = 0;
    }
    void add(const QVariant& value) {
        // NULL is left out except by Count. The values 4, NULL and 10 give a sum of 14, a minimum
        // of 4 and an average of 7, while Count gives 3.
        if (use.kind != Expression::Aggregate::Count && value.isNull())
            return;
        const double v = value.toDouble();
        // The first value replaces the zeros of reset(); otherwise a minimum of positive values
        // would stay 0.
        min = count == 0 ? v : std::min(min, v);
        max = count == 0 ? v : std::max(max, v);
        sum += v;
        ++count;
    }
    QVariant value() const {
        // With no values added, a sum and a count are 0, but minimum, maximum and average are
        // NULL, which also avoids dividing by zero.
        switch (use.kind) {
            case Expression::Aggregate::Count:
                return count;
            case Expression::Aggregate::Sum:
                return sum;
            case Expression::Aggregate::Min:
                return count ? QVariant(min) : QVariant();
            case Expression::Aggregate::Max:
                return count ? QVariant(max) : QVariant();
            case Expression::Aggregate::Avg:
                return count ? QVariant(sum / double(count)) : QVariant();
        }
        return {};
    }
};

// An object as it is placed: its text and font once fitted, its top once pushed down by texts
// above it that grew, its height once grown or stretched.
struct Item {
    const CompiledObject* object;
    QString text;
    QFont font;
    double top;
    double height;
};

struct OutlineMark {
    int level;
    OutlineEntry entry;
};

class Layout : public ExpressionContext {
  public:
    // Variable names are stored in lower case because name() looks them up that way. The input is
    // held by reference and must outlive the layout. Data sets get their states here but run no
    // SQL yet.
    explicit Layout(const ReportLayout::Input& input) : m_in(input) {
        for (auto it = input.variables.begin(); it != input.variables.end(); ++it)
            m_variables.insert(it.key().toLower(), it.value());
        for (const ReportDataSet* def : input.report->items<ReportDataSet>()) {
            DataSetState state;
            state.def = def;
            m_dataSets.push_back(std::move(state));
        }
    }

    PreparedReport run() {
        for (const ReportPage* page : m_in.report->items<ReportPage>()) runPage(page);
        const int pages = int(m_result.pages.size());
        // With 7 pages and sections starting at 0 and 3, page index 1 finds 3 as the next start
        // and gets 3 - 0 = 3, and page index 4 finds none and gets 7 - 3 = 4. The list always
        // begins with 0, so there is an earlier start to step back to.
        for (int i = 0; i < pages; ++i) {
            // The pages of the section the page belongs to.
            const auto next = std::upper_bound(m_sectionStarts.begin(), m_sectionStarts.end(), i);
            const int total = (next == m_sectionStarts.end() ? pages : *next) - *std::prev(next);
            for (PagePrimitive& item : m_result.pages[i].items)
                if (item.kind == PagePrimitive::Text)
                    item.text.replace(kTotalPagesMark, QString::number(total));
        }
        buildOutline();
        // Pictures still waiting for a row of text, with none to follow, get a row of their own at
        // the end.
        if (!m_pendingImages.empty())
            m_result.table.push_back(TableRow{false, {}, std::move(m_pendingImages)});
        return std::move(m_result);
    }

    // --- ExpressionContext ---
    QVariant field(const QString& dataSet, const QString& field) const override {
        const DataSetState& state = dataSetState(dataSet);
        // Three cases are kept apart: an unopened data set and an unknown field are mistakes in
        // the template and stop the report, while a missing record is ordinary and reads as NULL.
        if (!state.query)
            throw ReportError(QStringLiteral("Die Datenmenge „%1“ ist hier nicht geöffnet.").arg(dataSet));
        const auto it = state.fields.constFind(field.toLower());
        if (it == state.fields.constEnd())
            throw ReportError(QStringLiteral("Das Feld „%1.%2“ gibt es nicht.").arg(dataSet, field));
        return state.hasRow() ? state.query->valueAt(state.row, *it) : QVariant();
    }

    QVariant name(const QString& name) const override {
        // Variables come first, so a report variable called "page" or "date" hides the built-in
        // name. A variable without a value returns a typed NULL, which differs from the invalid
        // QVariant that stands for an unknown name.
        const QString key = name.toLower();
        if (const auto it = m_variables.constFind(key); it != m_variables.constEnd())
            return it->isValid() ? *it : QVariant(QMetaType(QMetaType::Int));
        if (key == QLatin1String("page"))
            return m_pageNumber;
        if (key == QLatin1String("totalpages"))
            return kTotalPagesMark;
        if (key == QLatin1String("line"))
            return m_line;
        if (key == QLatin1String("continued"))
            return m_continued;
        if (key == QLatin1String("date"))
            return m_in.printTime.date();
        if (key == QLatin1String("time"))
            return m_in.printTime.time().toString(QStringLiteral("HH:mm"));
        return QVariant();
    }

    // The index was given out by registerAggregates() and fits only the bands of the current
    // report page.
    QVariant aggregate(int index) const override { return m_aggregates.at(index).value(); }

  private:
    // --- data sets ---
    DataSetState& dataSetState(const QString& name) {
        for (DataSetState& state : m_dataSets)
            if (state.def->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return state;
        throw ReportError(QStringLiteral("Die Datenmenge „%1“ gibt es in der Vorlage nicht.").arg(name));
    }
    const DataSetState& dataSetState(const QString& name) const {
        return const_cast<Layout*>(this)->dataSetState(name);
    }

    // Runs the data set's SQL; parameters come from the variables and, for a detail, from the
    // current row of its master.
    void openDataSet(DataSetState& state) {
        if (!state.query)
            state.query = std::make_unique<Query>(*m_in.database);
        Query& query = *state.query;
        query.setSql(state.def->sql());
        // A report variable that the caller did not pass reads as NULL.
        static const QRegularExpression parameterRe(QStringLiteral(":([A-Za-z_]\\w*)"));
        // Parameters are filled in three rounds, each overriding the one before: NULL for every
        // name in the SQL, then the report variables, then the master's fields. With a variable
        // and a master field both called "id", the detail gets the master's value. A master
        // without a record leaves the first two rounds as they are.
        QStringList parameters;
        for (auto it = parameterRe.globalMatch(state.def->sql()); it.hasNext();) {
            parameters << it.next().captured(1);
            query.setParam(parameters.back(), QVariant());
        }
        for (auto it = m_in.variables.begin(); it != m_in.variables.end(); ++it)
            query.setParam(it.key(), it.value());
        if (!state.def->master().isEmpty()) {
            // Field names match parameters whatever their case, as the server folds unquoted names.
            const DataSetState& master = dataSetState(state.def->master());
            if (master.hasRow())
                for (const QString& parameter : parameters)
                    if (const auto field = master.fields.constFind(parameter.toLower());
                        field != master.fields.cend())
                        query.setParam(parameter, master.query->valueAt(master.row, *field));
        }
        query.open();
        state.fields.clear();
        const QStringList names = query.fieldNames();
        for (int i = 0; i < names.size(); ++i) state.fields.insert(names[i].toLower(), i);
        // Starts on the first record, which is what bands see of a data set that no band walks
        // through.
        state.row = 0;
    }

    // --- compiling ---
    CompiledBand compile(const ReportBand* band, int groupLevel) {
        CompiledBand compiled;
        compiled.band = band;
        compiled.condition = Expression(band->condition());
        compiled.visibleIf = Expression(band->visibleIf());
        compiled.outline = TemplateText(band->outline());
        // An aggregate's reach follows from the band it is printed in, not from its text: the same
        // sum covers a group in a group footer, a page in a page footer and the whole run
        // elsewhere.
        AggregateState::Scope scope = band->kind() == ReportBand::GroupFooter  ? AggregateState::Group
                                      : band->kind() == ReportBand::PageFooter ? AggregateState::Page
                                                                               : AggregateState::Report;
        for (const ReportObject* object : band->items<ReportObject>()) {
            CompiledObject c;
            c.object = object;
            c.visibleIf = Expression(object->visibleIf());
            if (const auto* text = qobject_cast<const TextObject*>(object)) {
                c.text = TemplateText(text->text());
                const ReportStyle* style =
                    text->style().isEmpty() ? nullptr : m_in.report->style(text->style());
                if (!text->style().isEmpty() && !style)
                    throw ReportError(
                        QStringLiteral("Den Stil „%1“ gibt es in der Vorlage nicht.").arg(text->style()));
                // A style replaces the text's own font and colour entirely; the two are not mixed.
                c.font =
                    style ? reportFont(style->fontFamily(), style->fontSize(), style->bold(), style->italic())
                          : reportFont(text->fontFamily(), text->fontSize(), text->bold(), text->italic());
                c.textColor = style ? style->textColor() : text->textColor();
            } else if (const auto* picture = qobject_cast<const PictureObject*>(object)) {
                // A picture's field is compiled as a template text, so its aggregates are
                // registered along with those of real texts. pictureOf() uses it when no picture
                // came from a file.
                c.text = TemplateText(picture->field());
                if (!picture->file().isEmpty())
                    c.picture = QImage(QDir(m_in.programFolder).filePath(picture->file()));
            } else if (const auto* box = qobject_cast<const CheckBoxObject*>(object)) {
                c.checked = Expression(box->checked());
            }
            for (Expression* expression : c.text.expressions())
                registerAggregates(*expression, scope, groupLevel);
            registerAggregates(c.visibleIf, scope, groupLevel);
            compiled.objects.push_back(std::move(c));
        }
        registerAggregates(compiled.visibleIf, scope, groupLevel);
        for (Expression* expression : compiled.outline.expressions())
            registerAggregates(*expression, scope, groupLevel);
        return compiled;
    }

    void registerAggregates(Expression& expression, AggregateState::Scope scope, int groupLevel) {
        // Each use learns its place in m_aggregates before it is copied into the state. The list
        // only grows while bands are compiled, so the indexes stay right until runPage() clears it
        // together with the bands.
        for (Expression::AggregateUse& use : expression.aggregates()) {
            use.index = int(m_aggregates.size());
            AggregateState state;
            state.use = use;
            state.scope = scope;
            state.groupLevel = groupLevel;
            m_aggregates.push_back(state);
        }
    }

    // --- pages ---
    void runPage(const ReportPage* def) {
        m_page = def;
        m_bands.clear();
        m_headers.clear();
        m_footers.clear();
        m_pageFooters.clear();
        m_pageHeaders.clear();
        m_aggregates.clear();
        const QList<ReportBand*> bands = def->items<ReportBand>();
        // Footers are counted from the inside out, as they mirror the headers. With the order
        // header, header, data, footer, footer, the headers get levels 0 and 1, the data 2, the
        // first footer 2 - 1 - 0 = 1 and the second 0.
        int groupCount = 0;
        for (const ReportBand* band : bands) groupCount += band->kind() == ReportBand::GroupHeader;
        int headerIndex = 0, footerIndex = 0;
        for (const ReportBand* band : bands) {
            int level = 0;
            if (band->kind() == ReportBand::GroupHeader)
                level = headerIndex++;
            else if (band->kind() == ReportBand::GroupFooter)
                level = groupCount - 1 - footerIndex++;
            else if (band->kind() == ReportBand::MasterData || band->kind() == ReportBand::DetailData)
                level = groupCount;
            // Held by pointer, so that the addresses kept in the header and footer lists stay
            // valid while the vector grows.
            m_bands.push_back(std::make_unique<CompiledBand>(compile(band, level)));
            CompiledBand* compiled = m_bands.back().get();
            switch (band->kind()) {
                case ReportBand::GroupHeader:
                    m_headers.push_back(compiled);
                    break;
                case ReportBand::GroupFooter:
                    // Inserted in front, since the innermost footer comes first in the template
                    // but the list runs from the outermost.
                    m_footers.insert(m_footers.begin(), compiled);
                    break;
                case ReportBand::PageFooter:
                    m_pageFooters.push_back(compiled);
                    break;
                case ReportBand::PageHeader:
                    m_pageHeaders.push_back(compiled);
                    break;
                default:
                    break;
            }
        }
        if (m_footers.size() > m_headers.size())
            throw ReportError(QStringLiteral("Die Vorlage hat mehr Gruppenfüße als Gruppenköpfe."));

        // Data sets that no band runs hold one record for the whole page, e.g. the event.
        for (DataSetState& state : m_dataSets)
            if (!isBandDataSet(state.def->objectName()) && state.def->master().isEmpty())
                openDataSet(state);

        CompiledBand* master = nullptr;
        for (auto& band : m_bands)
            if (band->band->kind() == ReportBand::MasterData && !master)
                master = band.get();
        if (master) {
            if (master->band->dataSet().isEmpty())
                throw ReportError(QStringLiteral("Das Datenband „%1“ hat keine Datenmenge.")
                                      .arg(master->band->objectName()));
            // Opened before the first page, so that page header and title can already read the
            // first record.
            openDataSet(dataSetState(master->band->dataSet()));
        }

        m_footerHeight = 0;
        // Footers are reserved at their design height, the same on every page. The sum must be
        // known before newPage(), because emitBand() measures the remaining room against it.
        for (const CompiledBand* footer : m_pageFooters) m_footerHeight += footer->band->height();
        newPage(false);
        for (auto& band : m_bands)
            if (band->band->kind() == ReportBand::ReportTitle)
                emitBand(*band, 0);
        // A group that starts a new page may still follow the title on the first one.
        m_contentOnPage = false;
        if (master)
            runMasterData(*master);
        for (auto& band : m_bands)
            if (band->band->kind() == ReportBand::ReportSummary)
                emitBand(*band, 0);
        finishPage();
        // Each printed page footer replaced the rows of the one before, so only the last page's
        // rows are left to close the table.
        for (TableRow& row : m_footerRows) m_result.table.push_back(std::move(row));
        m_footerRows.clear();
    }

    bool isBandDataSet(const QString& name) const {
        for (const auto& band : m_bands)
            if (band->band->dataSet().compare(name, Qt::CaseInsensitive) == 0 &&
                (band->band->kind() == ReportBand::MasterData ||
                 band->band->kind() == ReportBand::DetailData))
                return true;
        return false;
    }

    // Walks the master records and detects where groups change. For each record it closes the
    // groups that ended, opens the new ones, prints the record and runs its details. The order
    // matters, as footers still need the totals that opening a group resets.
    void runMasterData(CompiledBand& master) {
        std::vector<CompiledBand*> details;
        for (auto& band : m_bands)
            if (band->band->kind() == ReportBand::DetailData)
                details.push_back(band.get());
        DataSetState& data = dataSetState(master.band->dataSet());
        const int rows = data.query->recordCount();
        const int groups = int(m_headers.size());
        for (int row = 0; row < rows; ++row) {
            data.row = row;
            // The outermost level whose value changed; the groups inside it restart too, even when
            // their own values are equal. With two levels and a change at level 0, both footers
            // and both headers print. When nothing changed it equals the number of groups and both
            // steps are skipped.
            int changed = groups;
            for (int level = 0; level < groups; ++level) {
                const QVariant value = m_headers[level]->condition.evaluate(*this);
                if (row == 0 || value != m_headers[level]->groupValue) {
                    changed = std::min(changed, level);
                }
                // Stored for every level even after a change was found, or an inner group would
                // compare its next record with an outdated value.
                m_headers[level]->groupValue = value;
            }
            if (row > 0 && changed < groups) {
                // A footer belongs to the group that just ended, so its fields must read that
                // group's last record.
                data.row = row - 1;
                emitFooters(changed);
                data.row = row;
            }
            for (int level = changed; level < groups; ++level) {
                const ReportBand* header = m_headers[level]->band;
                const bool section = header->resetPageNumbers();
                if ((header->startNewPage() || section) && m_contentOnPage) {
                    // The start is noted before the page is added, since newPage() numbers the
                    // page from it. With 3 pages so far the start is index 3, the new page makes
                    // 4, and 4 - 3 gives page number 1.
                    if (section)
                        m_sectionStarts.push_back(int(m_result.pages.size()));
                    newPage(false);
                } else if (section) {
                    // Nothing but headers or the title is on the page yet, so the section starts
                    // on the current page instead of leaving it behind.
                    m_sectionStarts.push_back(int(m_result.pages.size()) - 1);
                    m_pageNumber = 1;
                }
                // Clears the totals of this group and those inside it; the totals of groups around
                // it go on.
                for (AggregateState& aggregate : m_aggregates)
                    if (aggregate.scope == AggregateState::Group && aggregate.groupLevel >= level)
                        aggregate.reset();
                // Only the groups around it repeat when this header itself moves to a new page.
                m_activeGroups = level;
                m_groupStart = row;
                emitBand(*m_headers[level], level, false, roomAfterHeader(data, row, level, master));
                m_activeGroups = level + 1;
            }
            m_line = row - m_groupStart + 1;
            // A record whose band is hidden is left out of the totals, though its details still
            // run.
            if (emitBand(master, groups))
                accumulate(master.band->dataSet(), true);
            for (CompiledBand* detail : details) runDetail(*detail, groups + 1);
        }
        if (rows > 0)
            emitFooters(0);
        m_activeGroups = 0;
    }

    // What must fit below a group header on its page: the whole group as it will print, its texts
    // wrapped and grown, when it is kept together and fits on a fresh page at all; else its first
    // record, so that a header never stands alone.
    // TODO: count the detail bands below the records too; no shipped template keeps them together.
    double roomAfterHeader(DataSetState& data, int row, int level, const CompiledBand& master) {
        // Needed even by a group that is not kept together, so the first record is measured before
        // the look ahead moves the row.
        const double first = measure(master);
        if (!m_headers[level]->band->keepTogether())
            return first;
        const int groups = int(m_headers.size());
        const QVariant value = m_headers[level]->groupValue;
        // Separate from the stored group values, which still have to describe the record being
        // printed when the walk is over.
        std::vector<QVariant> inner(groups);
        double group = 0;
        int end = row;
        // Repeats the group changes of runMasterData() with heights instead of output. Every
        // height is measured at the record it will print with, since wrapped texts differ from
        // record to record.
        for (; end < data.query->recordCount(); ++end) {
            data.row = end;
            if (end > row && m_headers[level]->condition.evaluate(*this) != value)
                break;
            // The groups inside it that start on this record, with the footers of those they close.
            int changed = end == row ? level + 1 : groups;
            for (int l = level + 1; l < groups; ++l) {
                const QVariant innerValue = m_headers[l]->condition.evaluate(*this);
                if (end > row && innerValue != inner[l])
                    changed = std::min(changed, l);
                inner[l] = innerValue;
            }
            if (end > row && changed < groups) {
                data.row = end - 1;
                group += footersHeight(changed);
                data.row = end;
            }
            for (int l = changed; l < groups; ++l) group += measure(*m_headers[l]);
            group += measure(master);
        }
        data.row = end - 1;
        group += footersHeight(level);
        // Back to the record being printed; otherwise the header would be filled from the end of
        // its group.
        data.row = row;
        // A fresh page holds its page header and the headers of the groups around it that repeat.
        double above = m_pageHeaderHeight + measure(*m_headers[level]);
        for (int l = 0; l < level; ++l)
            if (m_headers[l]->band->repeatOnNewPage())
                above += measure(*m_headers[l]);
        // With 277 mm between the margins, a footer of 10 and headers of 28, a fresh page has 239
        // mm left. A group of 200 mm moves as a whole; one of 260 mm would not fit there either,
        // so it only asks for its first record.
        return group <= printableHeight() - m_footerHeight - above ? group : first;
    }

    // The height of the footers that close the groups from the innermost up to `downToLevel`.
    double footersHeight(int downToLevel) const {
        // The headers without a footer are the outermost ones. With three headers and two footers
        // this is 1: level 2 takes footer 1, level 1 takes footer 0 and level 0 has none.
        const int unpaired = int(m_headers.size() - m_footers.size());
        double height = 0;
        for (int level = int(m_headers.size()) - 1; level >= downToLevel && level >= unpaired; --level)
            height += measure(*m_footers[level - unpaired]);
        return height;
    }

    void runDetail(CompiledBand& band, int level) {
        DataSetState& data = dataSetState(band.band->dataSet());
        // Opened anew for each master record, because its parameters come from the master's
        // current row.
        openDataSet(data);
        // Details number their own lines from 1; the master's number is put back for whatever
        // prints after them.
        const int masterLine = m_line;
        for (int row = 0; row < data.query->recordCount(); ++row) {
            data.row = row;
            m_line = row + 1;
            if (emitBand(band, level))
                accumulate(band.band->dataSet(), false);
        }
        m_line = masterLine;
    }

    // Closes the groups from the innermost up to `downToLevel`; footers belong to the innermost
    // headers when there are fewer footers than headers.
    void emitFooters(int downToLevel) {
        const int unpaired = int(m_headers.size() - m_footers.size());
        for (int level = int(m_headers.size()) - 1; level >= downToLevel && level >= unpaired; --level)
            emitBand(*m_footers[level - unpaired], level);
    }

    // Adds the current record to the aggregates that read its data set; one that names no data set
    // follows the master. Called after the band was printed, so when the band moved to a new page,
    // the old page's footer is already out and the record counts for the new page only.
    void accumulate(const QString& dataSet, bool isMaster) {
        for (AggregateState& aggregate : m_aggregates) {
            const bool reads = aggregate.use.dataSet.isEmpty()
                                   ? isMaster
                                   : aggregate.use.dataSet.compare(dataSet, Qt::CaseInsensitive) == 0;
            if (reads)
                aggregate.add(aggregate.use.argument ? Expression::evaluate(aggregate.use.argument, *this)
                                                     : QVariant(1));
        }
    }

    double printableHeight() const {
        return m_page->sheetSize().height() - m_page->marginTop() - m_page->marginBottom();
    }

    void newPage(bool continuing) {
        // The old page's footer prints first, while the page number and the page totals still
        // belong to that page.
        if (!m_result.pages.empty() && m_pageOpen)
            finishPage();
        m_tableBreak = !m_result.pages.empty();
        PreparedPage page;
        page.size = m_page->sheetSize();
        page.margins = QMarginsF(m_page->marginLeft(), m_page->marginTop(), m_page->marginRight(),
                                 m_page->marginBottom());
        m_result.pages.push_back(std::move(page));
        m_pageOpen = true;
        // Counted from the start of the current section: the sixth page, in a section that starts
        // at index 3, is 6 - 3 = 3.
        m_pageNumber = int(m_result.pages.size()) - m_sectionStarts.back();
        m_y = 0;
        m_contentOnPage = false;
        for (AggregateState& aggregate : m_aggregates)
            if (aggregate.scope == AggregateState::Page)
                aggregate.reset();
        // Printed as fixed bands, which never ask for a page break; otherwise a tall header would
        // call newPage() again without end.
        for (CompiledBand* header : m_pageHeaders) emitBand(*header, 0, true);
        m_pageHeaderHeight = m_y;
        // After a break inside a group, the headers of the open groups repeat from the outermost
        // inwards. At a deliberate new page the group prints its header itself, so none repeats.
        if (continuing)
            for (int level = 0; level < m_activeGroups && level < int(m_headers.size()); ++level)
                if (m_headers[level]->band->repeatOnNewPage()) {
                    m_continued = true;
                    emitBand(*m_headers[level], level, true);
                    m_continued = false;
                }
        m_contentOnPage = false;
    }

    void finishPage() {
        if (!m_pageOpen)
            return;
        // Footers stand at the bottom whatever the page holds, starting where the reserved room
        // begins.
        m_y = printableHeight() - m_footerHeight;
        for (CompiledBand* footer : m_pageFooters) emitBand(*footer, 0, true);
        m_pageOpen = false;
    }

    bool visible(const Expression& condition) const {
        // No condition means shown.
        return condition.isEmpty() || Expression::isTrue(condition.evaluate(*this));
    }

    static double innerWidth(const TextObject& object) {
        return (object.width() - 2 * object.padding()) * kUnitsPerMm;
    }

    static QSizeF textSize(const QFont& font, const QString& text, double width, int flags) {
        // The box is given a practically endless height, so that the result is the height the
        // wrapped text needs at this width.
        const QRectF bounds = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e7), flags, text);
        return bounds.size();
    }

    double textHeight(const TextObject& object, const QFont& font, const QString& text) const {
        // The extra 0.6 mm puts a grown box above the measured height, so that fits() does not
        // reject the very text it grew for.
        return textSize(font, text, innerWidth(object), textFlags(object)).height() / kUnitsPerMm + 0.6;
    }

    static bool fits(const TextObject& object, const QFont& font, const QString& text, double heightMm) {
        const double width = innerWidth(object);
        // A hair of room, so that rounding on another device never cuts the last letter.
        const QSizeF size = textSize(font, text, width, textFlags(object));
        return size.width() <= width * 0.995 && size.height() <= heightMm * kUnitsPerMm + 1;
    }

    // Makes the text fit its box as its overflow says: a smaller font, or its end cut at a word
    // (at a letter when one word is too long) and marked with "…".
    static void fitText(const TextObject& object, QFont& font, QString& text, double heightMm) {
        // Called after growing, so a text that could grow is judged by its grown height. Clip
        // keeps the text whole and leaves the excess to be cut off when drawn.
        if (object.overflow() == TextObject::Clip || text.isEmpty() || fits(object, font, text, heightMm))
            return;
        if (object.overflow() == TextObject::Shrink) {
            // Pixels become points over 25.4 mm and 72 points to the inch. A 10 point text tries
            // 9.75, 9.5 and so on down to the minimum, which the tiny tolerance keeps within the
            // loop. When even that is too large, the text stays at the last size tried and is
            // shortened below.
            const double points = font.pixelSize() / kUnitsPerMm * 72.0 / 25.4;
            for (double size = points - 0.25; size >= TextObject::kMinFontSize - 1e-9; size -= 0.25) {
                QFont smaller = font;
                smaller.setPixelSize(qRound(size * 25.4 / 72.0 * kUnitsPerMm));
                font = smaller;
                if (fits(object, font, text, heightMm))
                    return;
            }
        }
        const QString ellipsis = QStringLiteral("…");
        // Takes a head of the given length back to the last space unless it already ends with a
        // word. Of "Hello big world", 8 letters end inside "big" and give "Hello…", while 9 give
        // "Hello big…".
        const auto cut = [&](int length) {
            QString head = text.left(length);
            const int space = int(head.lastIndexOf(QLatin1Char(' ')));
            if (space > 0 && length < text.size() && text.at(length) != QLatin1Char(' '))
                head.truncate(space);
            return head.trimmed() + ellipsis;
        };
        int low = 0, high = int(text.size()) - 1;  // the longest head that fits, by halving
        while (low < high) {
            // Rounded up, or the search would hang: with low 3 and high 4, rounding down tries 3
            // again and again, whereas 4 either becomes low or brings high down to 3.
            const int mid = (low + high + 1) / 2;
            if (fits(object, font, cut(mid), heightMm))
                low = mid;
            else
                high = mid - 1;
        }
        // Falls back to a plain cut when nothing fits, leaving just the mark, or when the head
        // holds only blanks.
        text = low > 0 && !cut(low).startsWith(ellipsis) ? cut(low) : text.left(low) + ellipsis;
    }

    static int textFlags(const TextObject& object) {
        int flags = object.hAlign() == TextObject::AlignCenter  ? Qt::AlignHCenter
                    : object.hAlign() == TextObject::AlignRight ? Qt::AlignRight
                                                                : Qt::AlignLeft;
        flags |= object.vAlign() == TextObject::AlignTop      ? Qt::AlignTop
                 : object.vAlign() == TextObject::AlignBottom ? Qt::AlignBottom
                                                              : Qt::AlignVCenter;
        if (object.wordWrap())
            flags |= Qt::TextWordWrap;
        return flags;
    }

    QImage blobImage(const QVariant& value) {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            return QImage();
        // Keyed by content, so a picture repeated in many records is decoded once. Bytes that are
        // no picture are remembered as a null image and not tried again.
        const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
        auto it = m_imageCache.find(key);
        if (it == m_imageCache.end())
            it = m_imageCache.insert(key, QImage::fromData(bytes));
        return *it;
    }

    // The band's objects at the current row: texts filled in and fitted, grown texts pushing down
    // what lies below them, and the objects that reach the band's bottom stretched to it, so that
    // the cells of a row keep one height. False when its condition hides the band.
    bool layoutBand(const CompiledBand& band, std::vector<Item>& items, double& height) const {
        if (!visible(band.visibleIf))
            return false;
        for (const CompiledObject& c : band.objects) {
            // A hidden object leaves no trace: it neither pushes others down nor counts towards
            // the height.
            if (!visible(c.visibleIf))
                continue;
            Item item{&c, QString(), c.font, c.object->top(), c.object->height()};
            if (const auto* text = qobject_cast<const TextObject*>(c.object)) {
                item.text = c.text.evaluate(*this, text->format());
                // Growing comes before fitting, so that a text is only shrunk or cut when its box
                // may not grow. An empty text keeps its design height.
                if (text->canGrow() && !item.text.isEmpty())
                    item.height = std::max(item.height, textHeight(*text, c.font, item.text));
                fitText(*text, item.font, item.text, item.height);
            }
            items.push_back(std::move(item));
        }
        const double bandHeight = band.band->height();
        // From the top down, so that a pushed object pushes on what lies below it.
        std::vector<Item*> byTop;
        // The pointers are taken once the list is complete, as adding items could move them. Only
        // this order is sorted; the items stay in the band's order, in which they are drawn.
        for (Item& item : items) byTop.push_back(&item);
        std::stable_sort(byTop.begin(), byTop.end(), [](const Item* a, const Item* b) {
            return a->object->object->top() < b->object->object->top();
        });
        // An object moves down by the most that an object wholly above it grew or moved. The objects
        // placed so far wait by their design bottom until the walk passes it: one pass, however many.
        using Growth = std::pair<double, double>;  // design bottom, how much lower its bottom ended
        std::priority_queue<Growth, std::vector<Growth>, std::greater<Growth>> placed;
        double contentBottom = 0, designBottom = 0, pushed = 0;
        // A text at 0 with height 5 that grows to 12 waits with bottom 5 and growth 7. An object
        // designed at 5 then moves to 12 and passes the 7 on to what lies below it. An object at 3
        // stands beside the text, not below, and stays where it is.
        for (Item* item : byTop) {
            const ReportObject* design = item->object->object;
            const double top = design->top();
            designBottom = std::max(designBottom, top + design->height());
            // Tops only increase, so an entry taken out also lies above all later objects and its
            // push can simply be kept as a maximum.
            while (!placed.empty() && placed.top().first <= top + 1e-6) {
                pushed = std::max(pushed, placed.top().second);
                placed.pop();
            }
            item->top = std::max(item->top, top + pushed);
            placed.emplace(top + design->height(), (item->top - top) + (item->height - design->height()));
            contentBottom = std::max(contentBottom, item->top + item->height);
        }
        // A band that grows keeps the room it had below its objects.
        height = std::max(bandHeight, contentBottom + std::max(0.0, bandHeight - designBottom));
        for (Item& item : items) {
            const ReportObject* object = item.object->object;
            // In a row of 6 mm cells where one text grows to 11 mm, its neighbours get 11 mm too,
            // so their frames end level. Pictures, lines and check boxes keep their size.
            const bool stretches =
                qobject_cast<const TextObject*>(object) || qobject_cast<const RectObject*>(object);
            if (stretches && object->top() + object->height() >= bandHeight - 1e-6)
                item.height = height - item.top;
        }
        return true;
    }

    // The height the band takes at the current row once its texts have grown; 0 when hidden.
    double measure(const CompiledBand& band) const {
        // Uses the same layout as printing but throws the items away, so looking ahead changes
        // neither page nor table.
        std::vector<Item> items;
        double height = 0;
        return layoutBand(band, items, height) ? height : 0;
    }

    // Places the band at the current position; false when its condition hides it.
    // `keepWith` is the room the band after it needs on the same page.
    bool emitBand(CompiledBand& band, int level, bool fixed = false, double keepWith = 0) {
        std::vector<Item> items;
        double height = 0;
        if (!layoutBand(band, items, height))
            return false;
        // A break needs content on the page: a band taller than a whole page is printed on a fresh
        // one and runs over, instead of producing empty pages forever. Fixed bands print where
        // they are told.
        if (!fixed && m_contentOnPage && m_y + height + keepWith > printableHeight() - m_footerHeight + 1e-6)
            newPage(true);
        // Added after a possible break, so that the entry points to the page the band really lands
        // on. Repeated headers add no second entry.
        if (!fixed && !band.band->outline().isEmpty())
            addOutline(band, level);

        // Taken only now, since newPage() adds to the page list and may move its elements.
        PreparedPage& page = m_result.pages.back();
        const QPointF origin(m_page->marginLeft(), m_page->marginTop() + m_y);
        for (const Item& item : items) place(page, item, origin);
        // A table needs its page header just once, from the first page, and no repeated group
        // headers. Footers are passed on for each page but collected apart.
        if (!fixed || band.band->kind() == ReportBand::PageFooter ||
            (band.band->kind() == ReportBand::PageHeader && m_result.pages.size() == 1))
            addTableRows(band, items);
        m_y += height;
        if (!fixed)
            m_contentOnPage = true;
        return true;
    }

    // For the table exports, each line of texts in the band is a row. The band's pictures go with its
    // first row; a band of pictures alone hands them on to the next row.
    // The page footer of the last page closes the table, without its page numbers and pictures.
    void addTableRows(const CompiledBand& band, const std::vector<Item>& items) {
        const bool footer = band.band->kind() == ReportBand::PageFooter;
        std::vector<TableRow>& table = footer ? m_footerRows : m_result.table;
        if (footer)
            m_footerRows.clear();
        // Texts belong to one line when their design tops round to the same millimetre: 4.8 and
        // 5.3 both become 5. The map also puts the lines in order from top to bottom, whatever the
        // order of the objects.
        std::map<int, TableRow> lines;
        std::vector<QImage> images;
        // Takes over the pictures of earlier bands without texts and leaves the list empty; they
        // go back at the end if this band has no line either.
        if (!footer)
            images = std::exchange(m_pendingImages, {});
        for (const Item& item : items) {
            const ReportObject* object = item.object->object;
            if (qobject_cast<const PictureObject*>(object)) {
                const QImage image = pictureOf(*item.object);
                if (!image.isNull() && !footer)
                    images.push_back(image);
                continue;
            }
            const auto* text = qobject_cast<const TextObject*>(object);
            if (!text || item.text.trimmed().isEmpty())
                continue;
            static const QRegularExpression pageNumber(QStringLiteral("\\[\\s*(Page|TotalPages)\\s*\\]"),
                                                       QRegularExpression::CaseInsensitiveOption);
            // The template's text is checked, not the printed one, in which a page number could
            // not be told from any other number.
            if (footer && pageNumber.match(text->text()).hasMatch())
                continue;
            TableCell cell;
            cell.left = object->left();
            cell.width = object->width();
            cell.align = Qt::Alignment(textFlags(*text) & Qt::AlignHorizontal_Mask);
            cell.text = item.text.trimmed();
            cell.number = item.object->text.number(*this, &cell.before, &cell.after);
            cell.format = text->format();
            lines[int(std::lround(object->top()))].cells.push_back(std::move(cell));
        }
        const bool record =
            band.band->kind() == ReportBand::MasterData || band.band->kind() == ReportBand::DetailData;
        for (auto& [top, row] : lines) {
            row.record = record;
            row.pageHeader = band.band->kind() == ReportBand::PageHeader;
            std::sort(row.cells.begin(), row.cells.end(),
                      [](const TableCell& a, const TableCell& b) { return a.left < b.left; });
            // Only the first line gets the pictures, and likewise the page break below, which is
            // cleared as it is read.
            if (!images.empty()) {
                row.images = std::move(images);
                images.clear();
            }
            if (!footer)
                row.pageBreak = std::exchange(m_tableBreak, false);
            table.push_back(std::move(row));
        }
        if (lines.empty() && !footer)
            m_pendingImages = std::move(images);
    }

    QImage pictureOf(const CompiledObject& c) {
        // A picture loaded from a file wins over the field, which counts only when it is a single
        // expression.
        return c.picture.isNull() && c.text.isSingleExpression() ? blobImage(c.text.singleValue(*this))
                                                                 : c.picture;
    }

    void place(PreparedPage& page, const Item& placed, QPointF origin) {
        const CompiledObject& c = *placed.object;
        const ReportObject* object = c.object;
        // Sheet coordinates in millimetres: the left edge and width come from the design, the top
        // and height from the layout.
        const QRectF rect(origin + QPointF(object->left(), placed.top),
                          QSizeF(object->width(), placed.height));
        PagePrimitive item;
        item.rect = rect;
        if (const auto* t = qobject_cast<const TextObject*>(object)) {
            item.kind = PagePrimitive::Text;
            item.text = placed.text;
            item.font = placed.font;
            item.color = c.textColor;
            item.fill = t->fillColor();
            item.flags = textFlags(*t);
            item.frame = t->frame();
            item.frameColor = t->frameColor();
            item.lineWidth = t->frameWidth();
            item.padding = t->padding();
        } else if (const auto* p = qobject_cast<const PictureObject*>(object)) {
            const QImage image = pictureOf(c);
            // A missing or unreadable picture draws nothing and does not stop the report.
            if (image.isNull())
                return;
            item.kind = PagePrimitive::Image;
            item.image = image;
            if (p->fit() != PictureObject::Stretch) {
                QSizeF size = image.size();
                // At 96 pixels to the inch, 192 pixels become 50.8 mm. In a frame 40 mm wide the
                // picture is then scaled down with its proportions kept and centred.
                if (p->fit() == PictureObject::Center)
                    size = size * (25.4 / 96.0);  // at screen size, but never larger than the frame
                if (p->fit() == PictureObject::KeepAspect || size.width() > rect.width() ||
                    size.height() > rect.height())
                    size.scale(rect.size(), Qt::KeepAspectRatio);
                item.rect = QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
            }
        } else if (const auto* l = qobject_cast<const LineObject*>(object)) {
            item.kind = PagePrimitive::Line;
            item.rect = QRectF(origin + QPointF(object->left(), placed.top),
                               QSizeF(object->width(), object->height()));
            item.color = l->color();
            item.lineWidth = l->lineWidth();
        } else if (const auto* r = qobject_cast<const RectObject*>(object)) {
            item.kind = PagePrimitive::Rect;
            item.color = r->color();
            item.fill = r->fillColor();
            item.lineWidth = r->lineWidth();
        } else if (const auto* b = qobject_cast<const CheckBoxObject*>(object)) {
            item.kind = PagePrimitive::CheckBox;
            // visible() takes an empty expression as true, so the second test keeps a box without
            // an expression unchecked.
            item.checked = visible(c.checked) && !c.checked.isEmpty();
            item.lineWidth = b->lineWidth();
        }
        page.items.push_back(std::move(item));
    }

    void addOutline(const CompiledBand& band, int level) {
        const QString title = band.outline.evaluate(*this, QString()).trimmed();
        if (title.isEmpty())
            return;
        OutlineEntry entry;
        entry.title = title;
        entry.page = int(m_result.pages.size()) - 1;
        // Read before emitBand() moves the position on, so the entry points to the band's top
        // edge.
        entry.top = m_page->marginTop() + m_y;
        m_marks.push_back({level, std::move(entry)});
    }

    // Nests each outline entry under the nearest earlier entry of a lower level.
    void buildOutline() {
        // The stack holds the path to the latest entry, above a root at level -1 that is never
        // popped. Levels 0, 1, 1, 0 give an entry with two children and a second one beside it.
        // Lists below the one being added to are popped beforehand, so no pointer into a list that
        // may move is used again.
        std::vector<std::pair<int, std::vector<OutlineEntry>*>> stack{{-1, &m_result.outline}};
        for (OutlineMark& mark : m_marks) {
            while (stack.back().first >= mark.level) stack.pop_back();
            std::vector<OutlineEntry>* list = stack.back().second;
            list->push_back(std::move(mark.entry));
            stack.push_back({mark.level, &list->back().children});
        }
    }

    const ReportLayout::Input& m_in;
    QHash<QString, QVariant> m_variables;
    std::vector<DataSetState> m_dataSets;
    std::vector<AggregateState> m_aggregates;
    // Lasts for the whole run, across all report pages.
    QHash<QByteArray, QImage> m_imageCache;

    const ReportPage* m_page = nullptr;
    std::vector<std::unique_ptr<CompiledBand>> m_bands;
    std::vector<CompiledBand*> m_headers;  // outermost first
    std::vector<CompiledBand*> m_footers;  // outermost first
    std::vector<CompiledBand*> m_pageHeaders;
    std::vector<CompiledBand*> m_pageFooters;
    std::vector<OutlineMark> m_marks;
    double m_footerHeight = 0;
    double m_pageHeaderHeight = 0;  // as printed on the current page, its texts grown
    double m_y = 0;
    bool m_pageOpen = false;
    bool m_contentOnPage = false;
    int m_pageNumber = 0;
    // The first page of each run of pages that counts its own; sorted.
    std::vector<int> m_sectionStarts{0};
    bool m_continued = false;  // [Continued]: a group header repeated on a page its group continues on
    int m_line = 0;            // [Line]: the record's number within its group
    int m_groupStart = 0;
    // How many groups, from the outermost, are open; their headers may repeat when a page breaks.
    int m_activeGroups = 0;
    PreparedReport m_result;
    std::vector<QImage> m_pendingImages;  // of a band without texts, for the next table row
    bool m_tableBreak = false;            // the next table row begins a page
    std::vector<TableRow> m_footerRows;   // of the page footer printed last
};

}  // namespace

PreparedReport ReportLayout::run(const Input& input) {
    // Each run gets a new Layout, so no totals, page numbers or open queries pass from one report
    // to the next.
    return Layout(input).run();
}
