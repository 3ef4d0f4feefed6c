/*
 * Paints each event-table cell with fonts and metrics cached by restyle, which has to run again
 * whenever the theme or the monitor preferences change. Geometry comes from the column layout
 * given to setLayout: sizeHint and contentRect read each cell's offsets and widths in logical
 * pixels and convert them through the theme. paint finds the row's event in the model, tints
 * selected rows, clips to the cell's content area and draws by column, putting all text on one
 * shared baseline. restyle also derives the row height and the width the type column needs to show
 * its widest label whole.
 */
#include "features/monitor/monitor_row_delegate.h"

#include "features/monitor/event_labels.h"
#include "features/monitor/monitor_event_model.h"
#include "features/monitor/monitor_looks.h"
#include "theme/app_theme.h"
#include "theme/event_colors.h"
#include "theme/event_dot.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

MonitorRowDelegate::MonitorRowDelegate(MonitorPanelState &state, QObject *parent)
    : QStyledItemDelegate(parent), _state(state)
{
    // Fonts and the row height have to exist before the first paint or size hint.
    restyle();
}

void MonitorRowDelegate::restyle()
{
    const AppTheme &theme = AppTheme::current();
    const MonitorPrefs &prefs = _state.prefs();
    // Every font size below is multiplied by this scale from the font-size preference.
    const double s = textScale(prefs.fontSize);
    _normal = theme.font(13 * s);
    _type = theme.font(13 * s, fontWeightSemibold);
    _mono = monitorMonoFont(theme, 12 * s);
    const QFontMetrics normal(_normal);
    _normalHeight = normal.height();
    _normalAscent = normal.ascent();
    // The row fits the tallest of the three fonts, plus padding above and below: at a 1:1 theme
    // scale a 16-pixel line gives 18 when compact and 22 otherwise.
    const int lineHeight = std::max({_normalHeight, QFontMetrics(_type).height(), QFontMetrics(_mono).height()});
    _rowHeight = lineHeight + 2 * theme.px(prefs.compact ? 1 : 3);
    // One pixel more than measured: the cell's edges are rounded to whole pixels.
    _typeWanted = typeDotBox + typeDotGap + std::ceil(widestEventLabel(_type) / theme.dp(1.0)) + 1;
}

QSize MonitorRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The width is the column's section width from the last layout set, so the index's column must
    // exist in that layout.
    return QSize(AppTheme::current().px(_layout[index.column()].sectionWidth), _rowHeight);
}

QRect MonitorRowDelegate::contentRect(const QRect &cellRect, int column) const
{
    const AppTheme &theme = AppTheme::current();
    const MonitorColumnLayout::Cell &cell = _layout[column];
    QRect content = cellRect;
    content.setLeft(cellRect.left() + theme.px(cell.contentX));
    // The content starts at the cell's content offset and is cut at the cell's right edge, never
    // below zero width, so a narrow column gives an empty rect instead of spilling into the next.
    content.setWidth(std::max(0, std::min(theme.px(cell.contentWidth), cellRect.right() + 1 - content.left())));
    return content;
}

QRect MonitorRowDelegate::typeTextRect(const QRect &cellRect) const
{
    const AppTheme &theme = AppTheme::current();
    // The dot box and the gap are converted separately, matching how paint places the dot at the
    // content's left edge.
    return contentRect(cellRect, MonitorEventModel::kind)
        .adjusted(theme.px(typeDotBox) + theme.px(typeDotGap), 0, 0, 0);
}

void MonitorRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast relies on this delegate serving only a MonitorEventModel; a row with no event
    // paints nothing, not even the selection tint.
    const auto *model = static_cast<const MonitorEventModel *>(index.model());
    const MonitorEntry *event = model->eventAt(index.row());
    if (event == nullptr)
        return;
    const AppTheme &theme = AppTheme::current();
    const Palette &palette = theme.palette();
    const MonitorPrefs &prefs = _state.prefs();
    const int column = index.column();

    painter->save();
    // The tint fills the whole cell before clipping, so it spans the paddings too.
    if (_state.selection().contains(*event))
        painter->fillRect(option.rect, withOpacity(palette.accent, 0.12));
    const QRect content = contentRect(option.rect, column);
    // Clipping keeps overlong text and dots inside the column.
    painter->setClipRect(content);

    // Every cell of a row writes on one baseline, the row font's centred in
    // the row: the monospaced columns' face has other ascents (a CJK face
    // far larger ones), and centring each font on its own would set their
    // digits higher or lower than the words beside them.
    const int baseline = option.rect.top() + (option.rect.height() - _normalHeight) / 2 + _normalAscent;
    // Text is elided on the right to the rect's width and drawn at the shared baseline; the rect's
    // vertical position is not used.
    auto drawText = [&](const QFont &font, const QColor &color, const QString &text, const QRect &rect) {
        painter->setFont(font);
        painter->setPen(color);
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
        painter->drawText(QPoint(rect.left(), baseline), shown);
    };

    switch (column) {
    case MonitorEventModel::time:
    case MonitorEventModel::seq:
        drawText(_mono, palette.textSecondary, model->text(*event, column), content);
        break;
    case MonitorEventModel::delta:
        drawText(_mono, palette.textSecondary, model->deltaCell(index.row()), content);
        break;
    case MonitorEventModel::hex: {
        // Three characters a byte: one byte more than fits, so the cut shows.
        const int perByte = 3 * std::max(1, QFontMetrics(_mono).horizontalAdvance(u'0'));
        // E.g. a 120-pixel cell with a 7-pixel zero asks for 120 / 21 + 1 = 6 bytes, one more than
        // the five that fit whole.
        drawText(_mono, palette.textSecondary, model->hexCell(*event, content.width() / perByte + 1), content);
        break;
    }
    case MonitorEventModel::channel:
        // An event without a channel leaves the cell empty.
        if (event->channel) {
            const int dot = theme.px(8);
            // The dot is centred on the content's middle, nudged down half a pixel.
            const QRectF box(content.left(), content.center().y() - dot / 2.0 + 0.5, dot, dot);
            // The colour is looked up with the stored channel plus one.
            EventDot::paint(*painter, box, EventColors::channel(*event->channel + 1), dot);
            // Clipped, never elided: the number is the whole point of the cell.
            painter->setFont(_normal);
            painter->setPen(palette.text);
            painter->drawText(QPoint(content.left() + dot + theme.px(5), baseline), model->text(*event, column));
        }
        break;
    case MonitorEventModel::kind: {
        const QColor color = EventColors::of(event->kind);
        const int box = theme.px(typeDotBox);
        // With colour coding off no dot is drawn, yet the label still starts after the dot's place
        // and takes the plain text colour.
        if (prefs.colorCode) {
            EventDot::paint(*painter, QRectF(content.left(), content.center().y() - box / 2.0 + 0.5, box, box),
                            color, theme.dp(7));
        }
        drawText(_type, prefs.colorCode ? EventColors::text(event->kind, palette) : palette.text,
                 model->text(*event, column), typeTextRect(option.rect));
        break;
    }
    case MonitorEventModel::dest:
        // An empty destination shows the model's text for the cell in the secondary colour; a
        // named one is drawn as stored.
        if (event->destination.isEmpty())
            drawText(_normal, palette.textSecondary, model->text(*event, column), content);
        else
            drawText(_normal, palette.text, event->destination, content);
        break;
    default:
        drawText(_normal, palette.text, model->text(*event, column), content);
        break;
    }
    // Restoring drops the clip, font and pen so they do not carry over to the next cell.
    painter->restore();
}
