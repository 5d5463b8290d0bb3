#pragma once
// A small table of values: named columns, labelled rows, one QVariant per cell. The imports
// of device backups build it; a missing value is an invalid QVariant.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class DataFrame
{
public:
    // The text shown for a missing value.
    static inline const QString missing_text = QStringLiteral("NaN");

    DataFrame() = default;
    explicit DataFrame(QStringList columns);

    // Appends a row; a shorter row is filled with missing values, a longer one is cut.
    // An empty label gives the row its number as label.
    void append_row(const QVariantList &values, const QString &label = QString());

    int row_count() const;
    int column_count() const;
    const QStringList &columns() const;
    QString row_label(int row) const;
    QVariant value(int row, int column) const;
    // The cell as text, `missing_text` for a missing value.
    QString text(int row, int column) const;
    QVariantList row(int row) const;

private:
    QStringList m_columns;
    QStringList m_labels;
    QList<QVariantList> m_rows;
};
