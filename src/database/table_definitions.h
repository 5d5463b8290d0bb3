#pragma once
// The table catalogue: for every table and view the user interface shows, its columns in column
// order with label, editor, relation and display flags, and the record type `Entity` of a row.

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlRelation>
#include <QString>
#include <QStringList>
#include <QVariant>

// The item editor of a column. The catalogue lives below the user interface, so it names the
// editor; the delegate factory of the user interface (ui/delegates.h) builds a new one from it
// for every view it is installed on.
enum class EditorKind {
    None,
    QSqlRelationalDelegate,
    DateInputDelegate,
    DateTimeInputDelegate,
    TimeInputDelegate,
    YearInputDelegate,
    GenderInputDelegate,
    ShortNameInputDelegate,
    StringInputDelegate,
    LaeufeInputDelegate,
    PunkteInputDelegate,
    DisziplinInputDelegate,
    RunStatusInputDelegate,
    ZeitenStartnummerRelationalDelegate,
};

struct DelegateInfo
{
    EditorKind kind = EditorKind::None;
    // Date editor only: the date an empty cell opens on (null: today) and the column's display format.
    QDate default_date{};
    QString custom_display_format{};
};

// One column of a catalogue entry, or a label entry (`is_virtual`) that carries the German header
// of a relation's display column. Built with designated initializers in field order.
struct ColumnInfo
{
    // The entry's place in its table, given by add_column in the order the entries are added:
    // a column added between two others moves those after it without a number to change.
    int position = 0;
    QString name{};
    QString display_name{};
    bool nullable = false;
    // The database computes the value (row id, generated column, insertion time): never edited.
    bool generated = false;
    // A generated column of the schema ("GENERATED ALWAYS AS"): the database refuses any value,
    // so inserts and updates leave it out.
    bool generated_always = false;
    bool has_default = false;
    bool is_mutable = true;
    QString display_alignment = QStringLiteral("left");
    bool display_bold = false;
    int width = 100;
    bool hidden = false;
    DelegateInfo delegate{};
    QSqlRelation relation{};
    bool is_milliseconds = false;
    bool is_virtual = false;
    QString tooltip{};
    int maxlength = 0;
    bool is_decimal = false;
    QString relation_sort_column_name{};

    bool has_relation() const { return relation.isValid(); }
};

class AbstractTableInfo
{
public:
    explicit AbstractTableInfo(const QString &table_name, bool apply_maxlength = false);
    virtual ~AbstractTableInfo() = default;

    // Appends the entry at the next position; gives a relation column without an editor the
    // relational editor.
    void add_column(ColumnInfo column);

    // Column name -> label (translated when the entry was built), in position order, one pair per
    // entry (label entries included).
    QList<QPair<QString, QString>> column_names() const;
    // Throws std::out_of_range for a name the catalogue does not hold.
    int get_column_number(const QString &name) const;
    // Throws std::out_of_range outside 0 .. column_count() - 1.
    const ColumnInfo &column(int i) const;
    int column_count() const { return int(column_positions.size()); }
    // The names of the entries that are table columns, in column order.
    QStringList real_column_names() const;

    const QString table_name;
    const bool apply_maxlength;
    QHash<QString, ColumnInfo> columns;
    QStringList column_positions;
    bool has_relations = false;
    // Name of the table-model class the model factory must build; empty for the generic models.
    QString model_class;
    // A model reads all rows at once, so it holds no read open; one of a table that may hold tens
    // of thousands of rows (whole tables, a points list) reads them as its view scrolls to them
    // instead and is let go when its page is left.
    bool in_teilen_lesen = false;
    // The column the view is sorted by (ascending) from its first read on; empty for the table's
    // own order. Sorting after the first read would read all rows a second time.
    QString sortiert_nach;
    // The column whose value names a row, as the models' colour lists do; one the entry does not
    // hold gives no row an id.
    QString id_column = QStringLiteral("id");
};

// Record convention: an `Entity` has one QVariant per table column, in column order, named as the
// column. A field left unset holds no value and is written as NULL.
#define KOVRA_ENTITY_DECLARE(field) QVariant field{};
#define KOVRA_ENTITY_NAME(field) QStringLiteral(#field),
#define KOVRA_ENTITY_VALUE(field) field,
#define KOVRA_ENTITY_ASSIGN(field) entity.field = values.at(i++);
#define KOVRA_ENTITY(FIELDS)                                                                     \
    FIELDS(KOVRA_ENTITY_DECLARE)                                                                 \
    static const QStringList &field_names()                                                      \
    {                                                                                            \
        static const QStringList names{FIELDS(KOVRA_ENTITY_NAME)};                               \
        return names;                                                                            \
    }                                                                                            \
    QVariantList values() const { return {FIELDS(KOVRA_ENTITY_VALUE)}; }                         \
    /* Throws KovraDatabaseException when the count of values differs from the field count. */   \
    static Entity from_values(const QVariantList &values)                                        \
    {                                                                                            \
        check_entity_field_count(field_names().size(), values.size());                           \
        Entity entity;                                                                           \
        qsizetype i = 0;                                                                         \
        FIELDS(KOVRA_ENTITY_ASSIGN)                                                              \
        return entity;                                                                           \
    }                                                                                            \
    /* No value for a name that is not a field. */                                               \
    QVariant value(const QString &field) const { return values().value(field_names().indexOf(field)); }

void check_entity_field_count(qsizetype fields, qsizetype columns);
