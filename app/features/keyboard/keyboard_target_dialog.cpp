/*
 * Shows a modal overlay that covers its parent with a translucent dark fill and centres a card on
 * it. The card holds a title, then either a "no outputs" label or a scrollable column with one
 * button per output, the current target checked and tinted, and finally a Close button. Clicking a
 * row emits chosen with that port and closes. Close, Escape and a press outside the card also
 * close, and WA_DeleteOnClose then deletes the widget. An event filter on the parent re-runs
 * _place on each parent resize, so the overlay keeps covering it.
 */
#include "keyboard_target_dialog.h"

#include "features/shell/port_labels.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/icons.h"
#include "theme/themed_label.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Logical size of each row's check or unchecked icon.
constexpr double iconSize = 16;
// A row's least height inside its padding, as tall as a button's label line.
constexpr double rowTextHeight = 28;
} // namespace

// The constructor places, shows, raises and focuses the overlay itself. `over` is dereferenced for
// its texts and its event filter, so it must not be null.
KeyboardTargetDialog::KeyboardTargetDialog(const QList<PortInfo> &outputs, const std::optional<PortInfo> &target,
                                           QWidget *over)
    : QWidget(over), _card(new QFrame(this))
{
    setObjectName(QStringLiteral("keyboard-target-dialog"));
    // Every close path ends in deletion, so a pointer kept past close must be guarded.
    setAttribute(Qt::WA_DeleteOnClose);
    // Strong focus, taken at the end of the constructor, lets Escape reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    const AppTheme &theme = AppTheme::current();
    const Palette &palette = theme.palette();
    const AppLocalizations &texts = l10n(over);

    _card->setObjectName(QStringLiteral("keyboard-target-card"));
    _card->setProperty("card", true);
    auto *layout = new QVBoxLayout(_card);
    layout->setContentsMargins(theme.px(12), theme.px(8), theme.px(8), theme.px(4));
    layout->setSpacing(theme.px(2));
    auto *title = new ThemedLabel(texts.keyboardMidiTarget(), TextStyle::titleSmall, _card);
    layout->addWidget(title);

    // With no outputs, the label takes the stretch that the scroll area would have had.
    if (outputs.isEmpty()) {
        auto *none = new ThemedLabel(texts.keyboardNoOutputs(), TextStyle::bodySmall, _card);
        none->setObjectName(QStringLiteral("keyboard-target-none"));
        layout->addWidget(none, 1);
    } else {
        auto *scroll = new QScrollArea(_card);
        scroll->setFrameShape(QFrame::NoFrame);
        // The list follows the viewport's width, and horizontal scrolling is off, so long names
        // never scroll sideways.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The list sits on the card's own surface.
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
        scroll->viewport()->setAutoFillBackground(false);
        auto *list = new QWidget(scroll);
        list->setObjectName(QStringLiteral("keyboard-target-list"));
        list->setStyleSheet(QStringLiteral("QWidget#keyboard-target-list { background: transparent; }"));
        auto *listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(0);
        // arg fills the lowest-numbered placeholder first: three int args fill %1 to %3, the
        // two-string arg fills %4 and %5, and the last int lands in %6, the min-height.
        const QString rowStyle = QStringLiteral(
            "QPushButton { text-align: left; border: none; border-radius: %1px; padding: %2px %3px; color: %4; min-height: %6px; }"
            "QPushButton:hover { background: %5; }");
        for (const PortInfo &port : outputs) {
            // Without a target no row is selected, and all rows show the unchecked icon.
            const bool selected = target && port == *target;
            auto *row = new QPushButton(portLabel(port, texts), list);
            row->setObjectName(QStringLiteral("keyboard-target-row"));
            row->setProperty("selected", selected);
            row->setFocusPolicy(Qt::NoFocus);
            row->setIcon(selected ? Icons::icon(Icon::check, palette.accent) : Icons::icon(Icon::unchecked, palette.textMuted));
            row->setIconSize(QSize(theme.px(iconSize), theme.px(iconSize)));
            row->setStyleSheet(rowStyle.arg(theme.px(6)).arg(theme.px(4)).arg(theme.px(6)).arg(palette.text.name(QColor::HexArgb),
                                                                                            palette.surfaceHover.name(QColor::HexArgb))
                                   .arg(theme.px(rowTextHeight)) +
                               (selected ? QStringLiteral("QPushButton { background: %1; }").arg(palette.accentSoft().name(QColor::HexArgb))
                                         : QString()));
            // The port is captured by value, so each row keeps its own copy. chosen is emitted
            // before close, so receivers run while the dialog still exists.
            connect(row, &QPushButton::clicked, this, [this, port] {
                emit chosen(port);
                close();
            });
            listLayout->addWidget(row);
            _rows.append(row);
        }
        // The trailing stretch keeps a short list at the top of the scroll area.
        listLayout->addStretch(1);
        scroll->setWidget(list);
        layout->addWidget(scroll, 1);
    }
    _close = new QPushButton(texts.keyboardClose(), _card);
    _close->setObjectName(QStringLiteral("keyboard-target-close"));
    _close->setProperty("buttonStyle", QStringLiteral("text"));
    _close->setToolTip(texts.keyboardCloseTargetTooltip());
    _close->setFocusPolicy(Qt::NoFocus);
    connect(_close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(_close, 0, Qt::AlignRight);

    // Watching the parent is how the overlay follows its resizes; _place then makes it cover the
    // parent at once.
    over->installEventFilter(this);
    _place();
    show();
    raise();
    setFocus();
}

// Covers the parent's whole rect, then centres the card, capped at its maximum size and kept 8 px
// from each edge. Example at scale 1 with a 200×120 parent: width min(280, 184) = 184 and height
// min(150, 104) = 104, so the card sits at (8, 8).
void KeyboardTargetDialog::_place()
{
    const AppTheme &theme = AppTheme::current();
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    const int margin = theme.px(8);
    // max(0, …) keeps the card's size non-negative when the parent is narrower or shorter than the
    // two margins.
    const int width = std::min(theme.px(maxCardWidth), std::max(0, area.width() - 2 * margin));
    const int height = std::min(theme.px(maxCardHeight), std::max(0, area.height() - 2 * margin));
    _card->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

bool KeyboardTargetDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is not consumed; the parent still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _place();
    return QWidget::eventFilter(watched, event);
}

void KeyboardTargetDialog::keyPressEvent(QKeyEvent *event)
{
    // Modal: keys do not reach the piano while the card is open.
    if (event->key() == Qt::Key_Escape)
        close();
    event->accept();
}

void KeyboardTargetDialog::mousePressEvent(QMouseEvent *event)
{
    // Presses on the card's own background arrive here too.
    if (!_card->geometry().contains(event->position().toPoint()))
        close();
    // Accepted either way, so the press never reaches the panel underneath.
    event->accept();
}

void KeyboardTargetDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at alpha 90 of 255 dims the whole parent. The card draws its own surface above it.
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}
