/*
 * Turns the text of a report formula into a tree of nodes and computes its value from an
 * ExpressionContext. Parser descends one method per precedence level and hands the root to
 * Expression, which owns it. Aggregates met on the way are also noted in the Expression's own
 * list; the tree keeps only the place in that list, and the context index stored there has to be
 * set before evaluateNode reads it. TemplateText cuts a text into literals and bracketed
 * Expressions and joins their formatted values. Syntax errors and unknown names surface as
 * ReportError.
 */
#include "Expression.h"

#include "ReportError.h"
#include "ValueFormat.h"
#include "platform/sql/SqlText.h"

#include <QDate>
#include <cmath>
#include <limits>

// Which members carry meaning depends on the kind. For T.Platz, first is T and second is Platz;
// for 2 + 3, first is the operator and args holds the left operand, then the right.
struct ExpressionNode {
    enum Kind { Literal, Field, Name, Unary, Binary, Call, AggregateRef };
    Kind kind;
    QVariant value;
    QString first;   // data set, name, operator or function
    QString second;  // field
    // Owned children in source order. evaluateNode reads them by position without checking their
    // number, so the parser has to guarantee the count for each operator and function.
    std::vector<std::unique_ptr<ExpressionNode>> args;
    // Place in the Expression's aggregate list, not the context index; it stays -1 for the other
    // kinds.
    int aggregate = -1;
};

namespace {

using Node = ExpressionNode;
using NodePtr = std::unique_ptr<ExpressionNode>;

// Decides between exact 64-bit arithmetic and floating point by type, not by value: a double
// holding 3.0 still counts as floating point.
bool isInteger(const QVariant& v) {
    return isNumber(v) && v.metaType().id() != QMetaType::Double;
}

// Recursive descent with m_pos as the only cursor. From loosest to tightest the levels are or,
// and, not, comparison, + and -, * and /, unary minus, so "not a = b + 1" reads as not (a = (b +
// 1)). Text and aggregate list are held by reference and must outlive the parser.
class Parser {
  public:
    Parser(const QString& text, std::vector<Expression::AggregateUse>& aggregates)
        : m_text(text), m_aggregates(aggregates) {}

    NodePtr parse() {
        NodePtr node = parseOr();
        skipSpace();
        // parseOr() stops at the first thing it cannot continue with. Without this test the rest
        // would be dropped silently, and "a b" would count as "a".
        if (m_pos < m_text.size())
            fail(QStringLiteral("unerwartetes Zeichen „%1“").arg(m_text.at(m_pos)));
        return node;
    }

  private:
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("Fehler im Ausdruck „%1“ an Stelle %2: %3")
                              .arg(shortened(m_text))
                              .arg(m_pos + 1)
                              .arg(what));
    }

    void skipSpace() {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace()) ++m_pos;
    }

    // Consumes the symbol, ignoring case, or leaves the cursor where it was apart from skipped
    // space, so callers can try one symbol after another. "or" is refused at the start of "order"
    // because a letter follows. The symbol must not be empty.
    bool accept(const QString& symbol) {
        skipSpace();
        if (!m_text.mid(m_pos).startsWith(symbol, Qt::CaseInsensitive))
            return false;
        // Word operators must not be the start of a longer name.
        const int end = m_pos + int(symbol.size());
        if (symbol.at(0).isLetter() && end < m_text.size() &&
            (m_text.at(end).isLetterOrNumber() || m_text.at(end) == QLatin1Char('_')))
            return false;
        m_pos = end;
        return true;
    }

    void expect(const QString& symbol) {
        if (!accept(symbol))
            fail(QStringLiteral("„%1“ erwartet").arg(symbol));
    }

    static NodePtr make(Node::Kind kind, const QString& first = {}) {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->first = first;
        return node;
    }

    NodePtr binary(const QString& op, NodePtr left, NodePtr right) {
        NodePtr node = make(Node::Binary, op);
        node->args.push_back(std::move(left));
        node->args.push_back(std::move(right));
        return node;
    }

    NodePtr parseOr() {
        NodePtr left = parseAnd();
        while (accept(QStringLiteral("or"))) left = binary(QStringLiteral("or"), std::move(left), parseAnd());
        return left;
    }

    NodePtr parseAnd() {
        NodePtr left = parseNot();
        while (accept(QStringLiteral("and")))
            left = binary(QStringLiteral("and"), std::move(left), parseNot());
        return left;
    }

    NodePtr parseNot() {
        if (accept(QStringLiteral("not"))) {
            NodePtr node = make(Node::Unary, QStringLiteral("not"));
            node->args.push_back(parseNot());
            return node;
        }
        return parseComparison();
    }

    // Takes at most one comparison: in "a < b < c" the second "<" is left over and ends in a
    // syntax error, while "(a < b) = c" is accepted.
    NodePtr parseComparison() {
        NodePtr left = parseAdditive();
        // The two-character operators have to be tried first. With "<" in front, "a <= 3" would
        // match "<" and then fail on "= 3".
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
            if (accept(QString::fromLatin1(op)))
                return binary(QString::fromLatin1(op), std::move(left), parseAdditive());
        }
        return left;
    }

    NodePtr parseAdditive() {
        NodePtr left = parseMultiplicative();
        // The tree built so far becomes the left operand of the next operator, so 10 - 4 - 3 is
        // (10 - 4) - 3 = 3; recursing on the right would give 9.
        for (;;) {
            if (accept(QStringLiteral("+")))
                left = binary(QStringLiteral("+"), std::move(left), parseMultiplicative());
            else if (accept(QStringLiteral("-")))
                left = binary(QStringLiteral("-"), std::move(left), parseMultiplicative());
            else
                return left;
        }
    }

    NodePtr parseMultiplicative() {
        NodePtr left = parseUnary();
        for (;;) {
            if (accept(QStringLiteral("*")))
                left = binary(QStringLiteral("*"), std::move(left), parseUnary());
            else if (accept(QStringLiteral("/")))
                left = binary(QStringLiteral("/"), std::move(left), parseUnary());
            else
                return left;
        }
    }

    // Binds tighter than * and /, so "2 * -3" parses without parentheses. The operand is parsed by
    // the same method, which allows repeated signs.
    NodePtr parseUnary() {
        if (accept(QStringLiteral("-"))) {
            NodePtr node = make(Node::Unary, QStringLiteral("-"));
            node->args.push_back(parseUnary());
            return node;
        }
        return parsePrimary();
    }

    NodePtr parsePrimary() {
        skipSpace();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("Ausdruck unvollständig"));
        const QChar c = m_text.at(m_pos);
        // Parentheses start again at the loosest level. If accept() fails the cursor has not
        // moved, since space is already skipped, so c is still the current character below.
        if (accept(QStringLiteral("("))) {
            NodePtr node = parseOr();
            expect(QStringLiteral(")"));
            return node;
        }
        if (c == QLatin1Char('\''))
            return parseString();
        if (c.isDigit())
            return parseNumber();
        if (c.isLetter() || c == QLatin1Char('_'))
            return parseName();
        fail(QStringLiteral("unerwartetes Zeichen „%1“").arg(c));
    }

    // Entered with the cursor on the opening quote. A doubled quote stands for one quote inside
    // the text: 'a''b' yields a'b.
    NodePtr parseString() {
        QString value;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                fail(QStringLiteral("Text ohne schließendes Hochkomma"));
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('\'')) {
                if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\'')) {
                    value += c;
                    ++m_pos;
                    continue;
                }
                break;
            }
            value += c;
        }
        NodePtr node = make(Node::Literal);
        node->value = value;
        return node;
    }

    NodePtr parseNumber() {
        const int start = m_pos;
        // Takes digits and dots without counting the dots; "1.2.3" is read whole and then rejected
        // by the conversion. A number without a dot becomes a 64-bit integer, and one beyond that
        // range is an error, not a double.
        while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
            ++m_pos;
        const QString digits = m_text.mid(start, m_pos - start);
        NodePtr node = make(Node::Literal);
        bool ok = false;
        if (digits.contains(QLatin1Char('.')))
            node->value = digits.toDouble(&ok);
        else
            node->value = digits.toLongLong(&ok);
        if (!ok)
            fail(QStringLiteral("ungültige Zahl „%1“").arg(digits));
        return node;
    }

    QString word() {
        const int start = m_pos;
        while (m_pos < m_text.size() &&
               (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    NodePtr parseName() {
        const QString name = word();
        // The dot must follow the name directly, as no space is skipped here. An opening
        // parenthesis may stand apart, because accept() skips space first.
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('.')) {
            ++m_pos;
            NodePtr node = make(Node::Field, name);
            node->second = word();
            if (node->second.isEmpty())
                fail(QStringLiteral("Feldname fehlt"));
            return node;
        }
        if (!accept(QStringLiteral("(")))
            return make(Node::Name, name);
        const QString function = name.toUpper();
        static const QStringList aggregates{QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                            QStringLiteral("MIN"), QStringLiteral("MAX"),
                                            QStringLiteral("AVG")};
        // The position in the list is cast to Expression::Aggregate, so the order here must match
        // the enum: COUNT is at 1, as is Aggregate::Count.
        if (const int kind = int(aggregates.indexOf(function)); kind >= 0)
            return parseAggregate(Expression::Aggregate(kind));
        static const QStringList functions{QStringLiteral("IIF"), QStringLiteral("FORMAT"),
                                           QStringLiteral("TRIM"), QStringLiteral("COALESCE")};
        if (!functions.contains(function))
            fail(QStringLiteral("unbekannte Funktion „%1“").arg(name));
        NodePtr node = make(Node::Call, function);
        // An empty argument list is let through here so that it is reported as a wrong number of
        // arguments below.
        if (!accept(QStringLiteral(")"))) {
            do node->args.push_back(parseOr());
            while (accept(QStringLiteral(",")));
            expect(QStringLiteral(")"));
        }
        // The wanted count is ignored for COALESCE, which takes one argument or more. These checks
        // are what lets evaluateNode index args directly.
        const size_t wanted = function == QLatin1String("IIF")      ? 3
                              : function == QLatin1String("FORMAT") ? 2
                                                                    : 1;
        if (function == QLatin1String("COALESCE") ? node->args.empty() : node->args.size() != wanted)
            fail(QStringLiteral("falsche Zahl von Argumenten für %1").arg(function));
        return node;
    }

    // Entered after the opening parenthesis. The argument stays owned by the node while the list
    // entry only points to it, so the entry is usable as long as the tree lives.
    NodePtr parseAggregate(Expression::Aggregate kind) {
        NodePtr node = make(Node::AggregateRef);
        Expression::AggregateUse use{kind, nullptr, QString(), -1};
        if (!accept(QStringLiteral(")"))) {
            // A nested aggregate shows up as growth of the list while the argument is parsed.
            // Refusing it also means an argument can be evaluated without an aggregate list.
            const size_t before = m_aggregates.size();
            node->args.push_back(parseOr());
            if (m_aggregates.size() != before)
                fail(QStringLiteral("Summen lassen sich nicht verschachteln"));
            expect(QStringLiteral(")"));
            use.argument = node->args.front().get();
            use.dataSet = firstDataSet(use.argument);
        } else if (kind != Expression::Aggregate::Count) {
            fail(QStringLiteral("Argument fehlt"));
        }
        // The size before push_back is the place the new entry gets: the first aggregate is 0, the
        // second 1.
        node->aggregate = int(m_aggregates.size());
        m_aggregates.push_back(use);
        return node;
    }

    // Searches depth first from left to right, so SUM(A.x * B.y) runs over A. An argument without
    // fields gives an empty name.
    static QString firstDataSet(const Node* node) {
        if (node->kind == Node::Field)
            return node->first;
        for (const NodePtr& arg : node->args)
            if (QString set = firstDataSet(arg.get()); !set.isEmpty())
                return set;
        return QString();
    }

    const QString& m_text;
    std::vector<Expression::AggregateUse>& m_aggregates;
    int m_pos = 0;
};

// Negative, zero or positive like QString::compare. Only two numbers or two dates compare by
// value; any other pair compares as text, so the number 10 sorts before the text '9'.
int compare(const QVariant& a, const QVariant& b) {
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.metaType().id() == QMetaType::QDate && b.metaType().id() == QMetaType::QDate)
        return a.toDate() < b.toDate() ? -1 : a.toDate() > b.toDate() ? 1 : 0;
    return a.toString().compare(b.toString());
}

QVariant arithmetic(const QString& op, const QVariant& a, const QVariant& b) {
    // Comes before the null test so that joining text survives a null: 'Nr. ' + null gives "Nr. ",
    // whereas the other operators yield null.
    if (op == QLatin1String("+") && !(isNumber(a) && isNumber(b)))
        return a.toString() + b.toString();
    if (a.isNull() || b.isNull())
        return QVariant();
    // Division is left out because it always works in floating point: 7 / 2 gives 3.5, not 3.
    if (isInteger(a) && isInteger(b) && op != QLatin1String("/")) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        qint64 result = 0;
        const bool overflow = op == QLatin1String("+")   ? __builtin_add_overflow(x, y, &result)
                              : op == QLatin1String("-") ? __builtin_sub_overflow(x, y, &result)
                                                         : __builtin_mul_overflow(x, y, &result);
        if (!overflow)
            return result;
        // Past the range of whole numbers the result goes on in floating point.
    }
    const double x = a.toDouble(), y = b.toDouble();
    if (op == QLatin1String("+"))
        return x + y;
    if (op == QLatin1String("-"))
        return x - y;
    if (op == QLatin1String("*"))
        return x * y;
    // Division by zero yields null instead of infinity or an error.
    return y == 0 ? QVariant() : QVariant(x / y);
}

// Walks the tree recursively and evaluates only what the result needs. The aggregate list may be
// null when the tree contains no AggregateRef.
QVariant evaluateNode(const Node* node, const ExpressionContext& context,
                      const std::vector<Expression::AggregateUse>* aggregates) {
    switch (node->kind) {
        case Node::Literal:
            return node->value;
        case Node::Field:
            return context.field(node->first, node->second);
        case Node::Name: {
            const QVariant value = context.name(node->first);
            // Only an invalid value means an unknown name; a known name may hold a null of some
            // type.
            if (!value.isValid())
                throw ReportError(QStringLiteral("Unbekannter Name „%1“").arg(node->first));
            return value;
        }
        case Node::AggregateRef:
            // Two steps: the node gives the place in the list, and the entry there gives the index
            // the context knows.
            return context.aggregate(aggregates->at(node->aggregate).index);
        case Node::Unary: {
            const QVariant value = evaluateNode(node->args[0].get(), context, aggregates);
            if (node->first == QLatin1String("not"))
                return !Expression::isTrue(value);
            if (value.isNull())
                return value;
            // The smallest 64-bit integer has no positive counterpart, so negating it would
            // overflow; it is negated as a double.
            if (isInteger(value) && value.toLongLong() != std::numeric_limits<qint64>::min())
                return -value.toLongLong();
            return -value.toDouble();
        }
        case Node::Binary: {
            const QString& op = node->first;
            const QVariant a = evaluateNode(node->args[0].get(), context, aggregates);
            // When the left side settles the result, the right side is not evaluated, so an
            // unknown name there raises no error.
            if (op == QLatin1String("and") && !Expression::isTrue(a))
                return false;
            if (op == QLatin1String("or") && Expression::isTrue(a))
                return true;
            const QVariant b = evaluateNode(node->args[1].get(), context, aggregates);
            if (op == QLatin1String("and") || op == QLatin1String("or"))
                return Expression::isTrue(b);
            if (op == QLatin1String("=") || op == QLatin1String("<>")) {
                // Empty text is NULL, here as in the database.
                const auto empty = [](const QVariant& v) {
                    return v.isNull() ||
                           (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty());
                };
                // Two empty values are equal and an empty one never equals a filled one: null = ''
                // is true, null = 'x' is false and null <> 'x' is true. compare() runs only when
                // both sides are filled.
                const bool equal = empty(a) || empty(b) ? empty(a) == empty(b) : compare(a, b) == 0;
                return op == QLatin1String("=") ? equal : !equal;
            }
            if (op.startsWith(QLatin1Char('<')) || op.startsWith(QLatin1Char('>'))) {
                // Ordering against null is false in both directions, so "not (a < b)" is not the
                // same as "a >= b" when a is null.
                if (a.isNull() || b.isNull())
                    return false;
                const int c = compare(a, b);
                if (op == QLatin1String("<"))
                    return c < 0;
                if (op == QLatin1String(">"))
                    return c > 0;
                return op == QLatin1String("<=") ? c <= 0 : c >= 0;
            }
            return arithmetic(op, a, b);
        }
        case Node::Call: {
            const QString& f = node->first;
            // Only the chosen branch is evaluated; a null condition counts as false and picks the
            // third argument.
            if (f == QLatin1String("IIF"))
                return evaluateNode(
                    node->args[Expression::isTrue(evaluateNode(node->args[0].get(), context, aggregates)) ? 1
                                                                                                          : 2]
                        .get(),
                    context, aggregates);
            if (f == QLatin1String("COALESCE")) {
                for (const NodePtr& arg : node->args) {
                    const QVariant value = evaluateNode(arg.get(), context, aggregates);
                    // Text of nothing but spaces is passed over like null, but a value that is
                    // returned keeps its own spaces.
                    if (!value.isNull() && !(value.metaType().id() == QMetaType::QString &&
                                             value.toString().trimmed().isEmpty()))
                        return value;
                }
                return QVariant();
            }
            const QVariant value = evaluateNode(node->args[0].get(), context, aggregates);
            // Null has to be kept apart, since its text form would turn it into an empty string.
            if (f == QLatin1String("TRIM"))
                return value.isNull() ? value : QVariant(value.toString().trimmed());
            return ValueFormat::format(value,
                                       evaluateNode(node->args[1].get(), context, aggregates).toString());
        }
    }
    return QVariant();
}

// Also descends into aggregate arguments, as they are children of their node. Names differing only
// in case count once, in the first spelling: T.a + t.b gives T.
void collectDataSets(const Node* node, QStringList& sets) {
    if (node->kind == Node::Field && !sets.contains(node->first, Qt::CaseInsensitive))
        sets << node->first;
    for (const NodePtr& arg : node->args) collectDataSets(arg.get(), sets);
}

}  // namespace

// These are defined here because destroying the unique_ptr needs the complete ExpressionNode. A
// move leaves the nodes where they are on the heap, so the argument pointers in the aggregate list
// stay valid.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

// Blank text builds no tree; isEmpty() then holds and evaluate() returns an invalid value.
Expression::Expression(const QString& text) : m_text(text) {
    if (!text.trimmed().isEmpty())
        m_root = Parser(m_text, m_aggregates).parse();
}

QVariant Expression::evaluate(const ExpressionContext& context) const {
    return m_root ? evaluateNode(m_root.get(), context, &m_aggregates) : QVariant();
}

QVariant Expression::evaluate(const ExpressionNode* node, const ExpressionContext& context) {
    // Null is enough as the list, because the parser rejects an aggregate inside an aggregate's
    // argument.
    return evaluateNode(node, context, nullptr);
}

QStringList Expression::dataSets() const {
    QStringList sets;
    if (m_root)
        collectDataSets(m_root.get(), sets);
    return sets;
}

// Values that are not numbers are judged by their text, and a false bool reads as "false" there.
// Null is false, so "not" of null is true.
bool Expression::isTrue(const QVariant& value) {
    if (value.isNull())
        return false;
    if (isNumber(value))
        return value.toDouble() != 0;
    const QString text = value.toString();
    return !text.isEmpty() && text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// "Platz [T.Platz]" becomes the literal "Platz " and the expression T.Platz. Each part fills one
// of its two members, and an empty expression marks a literal; "[]" therefore adds nothing to the
// output.
TemplateText::TemplateText(const QString& text) {
    int pos = 0;
    while (pos < text.size()) {
        const int open = int(text.indexOf(QLatin1Char('['), pos));
        if (open < 0) {
            m_parts.push_back({text.mid(pos), Expression()});
            break;
        }
        const int close = int(text.indexOf(QLatin1Char(']'), open));
        if (close < 0)
            throw ReportError(QStringLiteral("Fehlende „]“ im Text „%1“").arg(shortened(text)));
        if (open > pos)
            m_parts.push_back({text.mid(pos, open - pos), Expression()});
        m_parts.push_back({QString(), Expression(text.mid(open + 1, close - open - 1))});
        pos = close + 1;
    }
}

// The one format applies to each expression; literals pass through unchanged.
QString TemplateText::evaluate(const ExpressionContext& context, const QString& format) const {
    QString result;
    for (const Part& part : m_parts)
        result += part.expression.isEmpty() ? part.literal
                                            : ValueFormat::format(part.expression.evaluate(context), format);
    return result;
}

// Call it only when isSingleExpression() holds: front() needs at least one part, and the value
// comes back unformatted.
QVariant TemplateText::singleValue(const ExpressionContext& context) const {
    return m_parts.front().expression.evaluate(context);
}

QVariant TemplateText::number(const ExpressionContext& context, QString* before, QString* after) const {
    int expressions = 0;
    size_t at = 0;
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (!m_parts[i].expression.isEmpty()) {
            ++expressions;
            at = i;
        }
    // With two expressions there would be no single value to split the literals around.
    if (expressions != 1)
        return {};
    const QVariant value = m_parts[at].expression.evaluate(context);
    // A null is sent to the default branch even if its type is numeric. Text made of digits does
    // not count as a number either.
    switch (value.isNull() ? QMetaType::UnknownType : value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            break;
        default:
            return {};
    }
    // The outputs are touched only on success. "Nr. [T.Platz]." gives "Nr. " before and "." after.
    before->clear();
    after->clear();
    for (size_t i = 0; i < m_parts.size(); ++i)
        (i < at ? *before : *after) += i == at ? QString() : m_parts[i].literal;
    return value;
}

// The pointers lead into m_parts and hold only while those parts exist. Through them a caller can
// reach each expression's aggregates and assign their indexes.
std::vector<Expression*> TemplateText::expressions() {
    std::vector<Expression*> list;
    for (Part& part : m_parts)
        if (!part.expression.isEmpty())
            list.push_back(&part.expression);
    return list;
}
