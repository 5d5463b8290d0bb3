// The schema check: stored objects and creation texts against the program's own.

#include "database/initdb.h"

#include "core/exceptions.h"
#include "core/helper.h"


namespace {

// One row per object type. The `what` word goes into the schema queries, `field` is the key in the
// report map, and `missing` and `unknown` are prefixes that the object name is appended to
// directly, hence their trailing space.
struct Kind
{
    const char *what;       // the type word of SQLite's schema
    const char *field;      // the report field
    const char *label;      // German type word in the details
    const char *missing;
    const char *unknown;
};

// The order is tied to `expected_lists` in check_schema, which is read with the same index: a row
// moved or added here must be moved or added there, and the loop bound 4 follows both.
const Kind kinds[] = {
    {"table", "tables", "Tabelle", "Tabelle fehlt: ", "Unbekannte Tabelle: "},
    {"view", "views", "View", "View fehlt: ", "Unbekannte View: "},
    {"trigger", "triggers", "Trigger", "Trigger fehlt: ", "Unbekannter Trigger: "},
    {"index", "indexes", "Index", "Index fehlt: ", "Unbekannter Index: "},
};

// The report shows each field in a single-line text field, so entries are joined on one line.
const QString separator = QStringLiteral("; ");

// The smallest edit script between two line lists (longest common subsequence), as pairs of
// (kind, line) with kind ' ', '-' or '+'.
QList<QPair<QChar, QString>> diff_lines(const QStringList &a, const QStringList &b)
{
    // lcs[i][j] is the length of the longest common subsequence of a from line i on and b from
    // line j on. The extra row and column stay 0 for an exhausted list, and filling from the back
    // ensures that the three neighbours each cell needs are already known.
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    QList<QList<int>> lcs(n + 1, QList<int>(m + 1, 0));
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : qMax(lcs[i + 1][j], lcs[i][j + 1]);
    QList<QPair<QChar, QString>> script;
    qsizetype i = 0;
    qsizetype j = 0;
    // Follows the table from the front, and on a tie takes the addition first. For a = x, y and b
    // = x, z it keeps x, then finds 0 >= 0 and adds z, then removes y; the sorting pass below
    // turns +z, -y into -y, +z.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            script.append({QLatin1Char(' '), a[i++]});
            ++j;
        } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
            script.append({QLatin1Char('+'), b[j++]});
        } else {
            script.append({QLatin1Char('-'), a[i++]});
        }
    }
    // Removals before additions inside each changed block, as unified diffs show them.
    for (qsizetype k = 1; k < script.size(); ++k)
        for (qsizetype l = k; l > 0 && script[l].first == QLatin1Char('-') && script[l - 1].first == QLatin1Char('+'); --l)
            script.swapItemsAt(l, l - 1);
    return script;
}

// `start` counts the lines before the hunk, so it is zero-based while the output is one-based:
// start 4 with length 1 gives "5", start 0 with length 3 gives "1,3", and start 0 with length 0
// gives "0,0".
QString hunk_range(qsizetype start, qsizetype length)
{
    if (length == 1)
        return QString::number(start + 1);
    // An empty range names the line before it.
    return QStringLiteral("%1,%2").arg(length == 0 ? start : start + 1).arg(length);
}

// Works on the edit script alone, whose indexes run over kept, removed and added lines together.
// Two equal lists would still yield the two header lines, so diff_sql tests for equality before
// calling this.
QString unified_diff(const QStringList &a, const QStringList &b)
{
    constexpr qsizetype context = 3;
    const QList<QPair<QChar, QString>> script = diff_lines(a, b);
    QString out = QStringLiteral("--- \n+++ \n");
    qsizetype k = 0;
    while (k < script.size()) {
        if (script[k].first == QLatin1Char(' ')) {
            ++k;
            continue;
        }
        // A hunk: from `context` lines before the change to `context` lines after the last change
        // that lies within twice the context.
        const qsizetype begin = qMax<qsizetype>(0, k - context);
        // `next` passes the changed lines and `same` the unchanged ones after them. With changes
        // at script indexes 5 and 12 the gap is 6, so both share a hunk. With 5 and 13 the gap is
        // 7: the first hunk ends before index 9 and the second begins at 10, so hunks never
        // overlap.
        qsizetype end = k;
        while (end < script.size()) {
            qsizetype next = end;
            while (next < script.size() && script[next].first != QLatin1Char(' '))
                ++next;
            qsizetype same = next;
            while (same < script.size() && script[same].first == QLatin1Char(' '))
                ++same;
            if (same < script.size() && same - next <= 2 * context) {
                end = same;
                continue;
            }
            end = qMin(script.size(), next + context);
            break;
        }
        // Script positions are no line numbers: an added line does not exist in a and a removed
        // one does not exist in b, so each side counts only its own lines before the hunk.
        qsizetype a_start = 0;
        qsizetype b_start = 0;
        for (qsizetype l = 0; l < begin; ++l) {
            if (script[l].first != QLatin1Char('+'))
                ++a_start;
            if (script[l].first != QLatin1Char('-'))
                ++b_start;
        }
        qsizetype a_len = 0;
        qsizetype b_len = 0;
        QString body;
        for (qsizetype l = begin; l < end; ++l) {
            if (script[l].first != QLatin1Char('+'))
                ++a_len;
            if (script[l].first != QLatin1Char('-'))
                ++b_len;
            // No line break is added here because each line already carries its own from
            // lines_keeping_ends.
            body += script[l].first + script[l].second;
        }
        out += QStringLiteral("@@ -%1 +%2 @@\n").arg(hunk_range(a_start, a_len), hunk_range(b_start, b_len)) + body;
        // The line at k was a change, so `end` lies beyond it and the loop always advances.
        k = end;
    }
    return out;
}

// Lines with their line ends, as the diff shows them.
QStringList lines_keeping_ends(const QString &text)
{
    // "x\ny\n" splits into x, y and an empty rest, which is dropped; an empty text leaves an empty
    // list. split() returns at least one element, so last() is valid.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        lines[i] += QLatin1Char('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    else
        lines.last() += QLatin1Char('\n'); // keeps the last hunk line on its own line
    return lines;
}

} // namespace

// Needs an open connection, which the callers in this file establish first. An unknown kind raises
// instead of returning an empty list, which would look like a database without such objects.
QStringList InitKovraDatabase::show(const QString &what)
{
    // In LIKE a bare underscore matches any character, so it is escaped to exclude only SQLite's
    // own names. Automatic indexes, which SQLite creates for UNIQUE and PRIMARY KEY constraints,
    // are not in the program's list and would otherwise be reported as unknown.
    QString sql;
    if (what == QLatin1String("table") || what == QLatin1String("view"))
        sql = QStringLiteral("SELECT name FROM pragma_table_list() WHERE type = :what AND schema = 'main' "
                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    else if (what == QLatin1String("trigger"))
        sql = QStringLiteral("SELECT name FROM sqlite_schema WHERE type = :what ORDER BY name");
    else if (what == QLatin1String("index"))
        sql = QStringLiteral("SELECT name FROM sqlite_schema WHERE type = :what "
                             "AND name NOT LIKE 'sqlite\\_autoindex%' ESCAPE '\\' ORDER BY name");
    else
        throw KovraLogicException(QStringLiteral("show: unbekannte Objektart %1").arg(what));
    QStringList names;
    // An error is raised, never reported as an empty database: that would invite re-initialising.
    for (const QVariantList &row : run(sql, {{QStringLiteral("what"), what}}))
        names.append(row.first().toString());
    qInfo().noquote() << QStringLiteral("show %1: found %2").arg(what, names.join(QStringLiteral(", ")));
    return names;
}

// Either returns true or raises; the exception's code separates an empty database from a deviating
// one. The connection is closed afterwards in each case.
bool InitKovraDatabase::assert_schema()
{
    qInfo() << "assert_schema";
    connect();
    QStringList stored_tables;
    try {
        stored_tables = show(QStringLiteral("table"));
    } catch (...) {
        disconnect();
        throw;
    }
    if (stored_tables.isEmpty()) {
        qWarning() << "Die Datenbank ist leer";
        disconnect();
        throw KovraDbSchemaException(tr("Die Datenbank ist leer"), KovraDbSchemaException::schema_empty);
    }
    check_schema(true);
    return true;
}

// Compares names first, then the definitions of the expected objects. It closes the connection at
// the end even if the caller had opened it, so it must not be called inside a transaction that is
// still needed.
QMap<QString, QString> InitKovraDatabase::check_schema(bool raise_on_diff)
{
    qInfo() << "check_schema";
    connect();
    QMap<QString, QString> report;
    bool differs = false;
    try {
        const QStringList *expected_lists[] = {&tables, &views, &triggers, &indexes};
        QStringList details;
        for (int k = 0; k < 4; ++k) {
            const Kind &kind = kinds[k];
            const QStringList &expected = *expected_lists[k];
            const QStringList stored = show(QString::fromLatin1(kind.what));
            QStringList entries;
            for (const QString &name : expected)
                if (!stored.contains(name))
                    entries.append(QString::fromUtf8(kind.missing) + name);
            for (const QString &name : stored)
                if (!expected.contains(name))
                    entries.append(QString::fromUtf8(kind.unknown) + name);
            // Differences are only noted here, so the report covers all four kinds before anything
            // is raised.
            differs = differs || !entries.isEmpty();
            report.insert(QString::fromLatin1(kind.field), entries.join(separator));
        }
        QString object_details;
        for (int k = 0; k < 4; ++k) {
            for (const QString &name : *expected_lists[k]) {
                const QList<QVariantList> stored =
                    run(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = :name"), {{QStringLiteral("name"), name}});
                // A missing object was already reported in the name pass and has no text to
                // compare.
                if (stored.isEmpty() || stored.first().first().isNull())
                    continue;
                // The program's text comes first, so in the details "-" marks an expected line and
                // "+" a stored one.
                const QString diff = diff_sql(creation_text(name), stored.first().first().toString());
                const QString label = QString::fromUtf8(kinds[k].label);
                if (diff.isEmpty()) {
                    object_details += label + QLatin1Char(' ') + name + QStringLiteral(" OK\n");
                } else {
                    differs = true;
                    qWarning().noquote() << "Die Definition von " + label + QLatin1Char(' ') + name + " weicht ab:";
                    object_details += tr("Die Definition von ") + name + tr(" weicht ab:") + diff + QLatin1Char('\n');
                }
            }
        }
        report.insert(QStringLiteral("object_details"), object_details);
    } catch (...) {
        disconnect();
        throw;
    }
    disconnect();
    // Fields still empty had nothing to report. This must follow both passes, since the text "OK"
    // would otherwise mix with entries.
    for (QString &field : report)
        if (field.isEmpty())
            field = QStringLiteral("OK");
    // `differs` decides, not the fields: object_details also holds a line for each matching
    // object.
    if (raise_on_diff && differs)
        throw KovraDbSchemaException(tr("Das Datenbank-Schema weicht vom erwarteten Zustand ab"),
                                     KovraDbSchemaException::schema_diff);
    return report;
}

QString InitKovraDatabase::diff_sql(const QString &sql1, const QString &sql2)
{
    qInfo() << "diff_sql";
    QString program = clean_whitespace(sql1);
    QString stored = clean_whitespace(sql2);
    if (program == stored)
        return QString();
    // Makes spaces and tabs visible in the report. It comes after the comparison and alters both
    // texts alike, so it affects only the display.
    for (QString *text : {&program, &stored}) {
        text->replace(QLatin1Char(' '), QChar(0x2423));
        text->replace(QLatin1Char('\t'), QChar(0x2192));
    }
    return unified_diff(lines_keeping_ends(program), lines_keeping_ends(stored));
}
