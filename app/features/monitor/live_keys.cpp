#include "features/monitor/live_keys.h"

#include "features/monitor/key_tile.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QWheelEvent>

#include <algorithm>

LiveKeys::LiveKeys(QWidget *parent)
    : QWidget(parent), _stack(new QStackedLayout(this)),
      _empty(new ThemedLabel(QString(), TextLook{.size = 11, .tone = TextTone::muted})), _scroll(new QScrollArea),
      _row(new QWidget), _rowLayout(new QHBoxLayout(_row))
{
    setObjectName(QStringLiteral("live-keys"));
    _empty->setObjectName(QStringLiteral("live-keys-empty"));
    _empty->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _empty->setElided(true);
    _scroll->setObjectName(QStringLiteral("live-keys-row"));
    _rowLayout->setContentsMargins(0, 0, 0, 0);
    _rowLayout->setSpacing(0);
    _rowLayout->addStretch(1);
    _scroll->setWidget(_row);
    // After setWidget, which turns the widget's own background on.
    _row->setAutoFillBackground(false);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // No bar: it would cover the tiles in so low a row. The wheel scrolls sideways.
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The section's background shows through: the tiles sit on it.
    _scroll->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _stack->setContentsMargins(0, 0, 0, 0);
    _stack->addWidget(_empty);
    _stack->addWidget(_scroll);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _scroll->viewport()->installEventFilter(this);
    followTheme(this, &LiveKeys::_restyle);
    _restyle();
    retranslate();
}

QList<ActiveNote> LiveKeys::sorted(QList<ActiveNote> notes)
{
    std::stable_sort(notes.begin(), notes.end(), [](const ActiveNote &a, const ActiveNote &b) {
        return a.channel != b.channel ? a.channel < b.channel : a.note < b.note;
    });
    return notes;
}

void LiveKeys::setNotes(const QList<ActiveNote> &notes, bool middleC3)
{
    const QList<ActiveNote> next = sorted(notes);
    if (next == _shown && middleC3 == _middleC3)
        return;
    _middleC3 = middleC3;

    // Keep the tiles of notes that still sound; make tiles for new ones.
    QList<KeyTile *> kept;
    kept.reserve(next.size());
    QList<KeyTile *> old = _tiles;
    for (const ActiveNote &note : next) {
        const auto found = std::find_if(old.begin(), old.end(), [&](KeyTile *tile) { return tile->note() == note; });
        if (found != old.end()) {
            (*found)->setMiddleC3(middleC3);
            kept.append(*found);
            old.erase(found);
        } else {
            kept.append(new KeyTile(note, middleC3, _row));
        }
    }
    for (KeyTile *gone : old)
        delete gone;
    // Re-insert in order before the closing stretch.
    for (KeyTile *tile : kept)
        _rowLayout->removeWidget(tile);
    for (int i = 0; i < kept.size(); ++i) {
        _rowLayout->insertWidget(i, kept[i]);
        kept[i]->show();
    }
    _tiles = kept;
    _shown = next;
    _stack->setCurrentWidget(_tiles.isEmpty() ? static_cast<QWidget *>(_empty) : _scroll);
}

void LiveKeys::retranslate()
{
    _empty->setText(l10n(this).monitorNoActiveNotes());
}

void LiveKeys::_restyle()
{
    setFixedHeight(AppTheme::current().px(rowHeight));
}

bool LiveKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar *bar = _scroll->horizontalScrollBar();
        // One notch moves by about one tile.
        const int step = (delta.x() != 0 ? delta.x() : delta.y()) * AppTheme::current().px(KeyTile::tileWidth) / 120;
        bar->setValue(bar->value() - step);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
