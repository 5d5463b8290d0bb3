#include "ui/cached_text_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

void CachedTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The focus frame is laid over the text; only the one current cell has it.
    constexpr auto drawn_by_style = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator;
    if ((cell.features & drawn_by_style) || (cell.state & QStyle::State_HasFocus) || cell.text.contains(QLatin1Char('\n'))
        || cell.text.contains(QChar::LineSeparator))
        return QStyledItemDelegate::paint(painter, option, index);

    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QString text = cell.text;
    QStyleOptionViewItem bare = cell;
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &bare, widget).adjusted(margin, 0, -margin, 0);
    const QString key = text + QChar(0) + font_key(cell.font) + QChar(0) + QString::number(area.width()) + QChar(0)
                        + QString::number(int(cell.textElideMode));
    Text *laid_out = m_texts.object(key);
    if (!laid_out && !text.isEmpty()) {
        const QFontMetrics metrics(cell.font);
        const bool fits = metrics.horizontalAdvance(text) <= area.width();
        laid_out = new Text{QStaticText(fits ? text : metrics.elidedText(text, cell.textElideMode, area.width())), fits};
        laid_out->line.setTextFormat(Qt::PlainText);
        laid_out->line.setPerformanceHint(QStaticText::AggressiveCaching);
        laid_out->line.prepare(QTransform(), cell.font);
        m_texts.insert(key, laid_out);
    }
    // A text wrapped onto more lines is laid out by the style.
    if (laid_out && !laid_out->fits && (cell.features & QStyleOptionViewItem::WrapText))
        return QStyledItemDelegate::paint(painter, option, index);

    // The style paints the selection, without the text; the background of a cell not selected is
    // its brush alone, as the style fills it.
    if ((cell.state & QStyle::State_Selected) || (widget && widget->testAttribute(Qt::WA_StyleSheet))) {
        style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    } else if (cell.backgroundBrush.style() != Qt::NoBrush) {
        const QPointF origin = painter->brushOrigin();
        painter->setBrushOrigin(cell.rect.topLeft());
        painter->fillRect(cell.rect, cell.backgroundBrush);
        painter->setBrushOrigin(origin);
    }
    if (!laid_out)
        return;
    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    // Along the line to the fraction of a pixel, as the style places a laid-out line.
    const QSizeF size = laid_out->line.size();
    const Qt::Alignment alignment = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
    const qreal free = area.width() - size.width();
    const QPointF place(area.x() + (alignment & Qt::AlignRight ? free : alignment & Qt::AlignHCenter ? free / 2 : 0.0),
                        QStyle::alignedRect(cell.direction, alignment, size.toSize(), area).y());
    painter->save();
    painter->setClipRect(area);
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                   : QPalette::Text));
    painter->drawStaticText(place, laid_out->line);
    painter->restore();
}

const QString &CachedTextDelegate::font_key(const QFont &font) const
{
    for (const auto &[known, key] : std::as_const(m_font_keys))
        if (known == font)
            return key;
    // Fonts come and go with the theme and the zoom: a few are enough.
    constexpr qsizetype kept_fonts = 4;
    if (m_font_keys.size() >= kept_fonts)
        m_font_keys.removeFirst();
    m_font_keys.append({font, font.key()});
    return m_font_keys.last().second;
}
