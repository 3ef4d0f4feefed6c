#include "features/monitor/monitor_detail_pane.h"

#include "core/midi/midi_display.h"
#include "features/monitor/hex_dump.h"
#include "features/monitor/monitor_buffer.h"
#include "features/monitor/monitor_looks.h"
#include "features/monitor/monitor_panel_state.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/event_colors.h"
#include "theme/event_dot.h"
#include "theme/icons.h"
#include "theme/theme_follower.h"
#include "theme/themed_label.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

MonitorDetailPane::MonitorDetailPane(MonitorPanelState &state, QWidget *parent)
    : QWidget(parent), _state(state), _dot(new EventDot(QColor(), this)),
      _title(new ThemedLabel(QString(), TextLook{.size = 13, .weight = fontWeightSemibold}, this)),
      _meta(new ThemedLabel(QString(), TextLook{.size = 12, .tone = TextTone::muted}, this)),
      _meaningRow(new QWidget(this)),
      _meaningLabel(new ThemedLabel(QString(), TextLook{.size = 12, .tone = TextTone::muted}, _meaningRow)),
      _meaning(new ThemedLabel(QString(), TextLook{.size = 12, .weight = fontWeightSemibold}, _meaningRow)),
      _copy(new QPushButton(this)), _saveSysex(new QPushButton(this)), _close(new QToolButton(this)),
      _dump(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("monitor-detail"));
    _title->setObjectName(QStringLiteral("detail-title"));
    _meta->setObjectName(QStringLiteral("detail-meta"));
    _copy->setObjectName(QStringLiteral("detail-copy"));
    _saveSysex->setObjectName(QStringLiteral("detail-save-sysex"));
    _close->setObjectName(QStringLiteral("detail-close"));
    _dump->setObjectName(QStringLiteral("detail-hex"));
    _meaningRow->setObjectName(QStringLiteral("detail-meaning-row"));
    _meaning->setObjectName(QStringLiteral("detail-meaning"));
    _meaningLabel->setObjectName(QStringLiteral("detail-meaning-label"));
    _meaning->setElided(true);
    _title->setElided(true);
    _meta->setElided(true);
    // The title keeps its width as long as it can; the meta line takes what is left.
    _title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    for (QPushButton *button : {_copy, _saveSysex}) {
        button->setProperty("buttonStyle", QStringLiteral("text"));
        button->setCursor(Qt::PointingHandCursor);
    }
    _close->setProperty("iconButton", true);
    _close->setAutoRaise(true);
    _dump->setReadOnly(true);
    _dump->setLineWrapMode(QPlainTextEdit::NoWrap);
    _dump->setFrameShape(QFrame::NoFrame);
    _dump->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _dump->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_dot);
    row->addWidget(_title, 0);
    row->addWidget(_meta, 1);
    row->addWidget(_copy);
    row->addWidget(_saveSysex);
    row->addWidget(_close);
    auto *meaningRow = new QHBoxLayout(_meaningRow);
    meaningRow->setContentsMargins(0, 0, 0, 0);
    meaningRow->addWidget(_meaningLabel);
    meaningRow->addWidget(_meaning, 1);
    auto *column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(_meaningRow);
    column->addWidget(_dump);

    connect(_copy, &QPushButton::clicked, this, &MonitorDetailPane::copyRequested);
    connect(_saveSysex, &QPushButton::clicked, this, &MonitorDetailPane::saveSysexRequested);
    connect(_close, &QToolButton::clicked, this, [this] { _state.selection().clear(); });
    followTheme(this, &MonitorDetailPane::restyle);
    restyle();
    refresh();
}

void MonitorDetailPane::restyle()
{
    const AppTheme &theme = AppTheme::current();
    const Palette &palette = theme.palette();
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->setContentsMargins(theme.px(16), theme.px(8), theme.px(8), theme.px(10));
    column->setSpacing(theme.px(4));
    static_cast<QHBoxLayout *>(column->itemAt(0)->layout())->setSpacing(theme.px(8));
    _meaningRow->layout()->setSpacing(theme.px(8));
    // The label lines up with the title, after the dot.
    _meaningRow->layout()->setContentsMargins(_dot->sizeHint().width() + theme.px(8), 0, 0, 0);
    _copy->setIcon(Icons::icon(Icon::copy, palette.textSecondary));
    _saveSysex->setIcon(Icons::icon(Icon::save, palette.textSecondary));
    _close->setIcon(Icons::icon(Icon::close, palette.textSecondary));
    const int icon = theme.px(16);
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{_copy, _saveSysex, _close})
        button->setIconSize(QSize(icon, icon));
    _dump->setFont(monitorMonoFont(theme, 12));
    QPalette dumpPalette = _dump->palette();
    dumpPalette.setColor(QPalette::Base, Qt::transparent);
    dumpPalette.setColor(QPalette::Text, palette.textMuted);
    _dump->setPalette(dumpPalette);
    _dump->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; padding: 0; color: %1; }")
                             .arg(palette.textMuted.name()));
    _dump->document()->setDocumentMargin(0);
    refresh();
}

void MonitorDetailPane::refresh()
{
    const MonitorEntry *event = _state.selectedEvent();
    if (event == nullptr) {
        // The next event shown may take this one's place in memory.
        _dumpOf = nullptr;
        hide();
        return;
    }
    const AppLocalizations &texts = l10n(this);
    _dot->setColor(EventColors::of(event->kind));
    _title->setText(eventLabel(event->kind, event->raw) + QStringLiteral("  ") + _state.describe(*event));

    QStringList parts;
    // To the microsecond here: the engine stamps each message that finely.
    if (event->time)
        parts.append(event->time->clockTextMicros());
    QString route = _state.feed().resolveName(event->source);
    if (!event->destination.isEmpty())
        route += QStringLiteral(" \u2192 ") + event->destination;
    parts.append(route);
    if (event->channel)
        parts.append(texts.monitorChannelTooltip(*event->channel + 1));
    parts.append(QStringLiteral("#") + QString::number(event->seq));
    _meta->setText(parts.join(textSeparator));

    const QString meaning = _state.meaning(*event);
    _meaningLabel->setText(texts.monitorMeaning());
    _meaning->setText(meaning);
    _meaning->setToolTip(meaning);
    _meaningRow->setVisible(!meaning.isEmpty());

    _copy->setText(texts.monitorCopy());
    _saveSysex->setText(texts.monitorSaveSysex());
    _saveSysex->setVisible(event->kind == QLatin1String("sysex"));
    _close->setToolTip(texts.monitorCloseDetail());

    if (_dumpOf != event) {
        const QString dumpText = hexDump(event->raw);
        _dump->setPlainText(dumpText);
        _dumpLines = std::max<int>(1, int(dumpText.count(u'\n')) + 1);
        _dumpOf = event;
    }
    const AppTheme &theme = AppTheme::current();
    const int wanted = _dumpLines * QFontMetrics(_dump->font()).lineSpacing() + 2 * _dump->frameWidth() + theme.px(4) +
                       (_dump->horizontalScrollBar()->isVisible() ? _dump->horizontalScrollBar()->height() : 0);
    _dump->setFixedHeight(std::min(wanted, theme.px(maxDumpHeight)));
    show();
}

QString MonitorDetailPane::title() const
{
    return _title->text();
}

QString MonitorDetailPane::meta() const
{
    return _meta->text();
}

QString MonitorDetailPane::meaning() const
{
    return _meaningRow->isHidden() ? QString() : _meaning->text();
}

QString MonitorDetailPane::dump() const
{
    return _dump->toPlainText();
}

void MonitorDetailPane::paintEvent(QPaintEvent *)
{
    paintMonitorBand(*this);
}
