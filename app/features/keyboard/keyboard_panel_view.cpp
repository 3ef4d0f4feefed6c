// The keyboard panel's screen: toolbar by width, the compact pill, the piano's
// place, and bringing every control up to date with the panel's state.
#include "keyboard_panel.h"

#include "features/keyboard/piano_layout.h"
#include "features/keyboard/piano_widget.h"
#include "features/shell/port_labels.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/icon_view.h"
#include "theme/icons.h"
#include "theme/themed_label.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>

namespace {

// Logical sizes; wherever they set margins, spacing or fixed sizes they pass through theme.px, so
// those follow the UI scale.
constexpr double toolbarPaddingH = 12;
constexpr double toolbarPaddingV = 8;
constexpr double toolbarGap = 8;
constexpr double velocityWidth = 120;
constexpr double pillInset = 8;
constexpr double pillGap = 4; // between the pill and the keys below it
constexpr double pillButton = 22;
constexpr double pillIcon = 14;
constexpr double iconSize = 20;

// The pill's fill is a fixed near-opaque dark, alpha 225 of 255, not a palette colour, so
// everything drawn on it uses the fixed light pillContent rather than theme text tones.
const QColor pillFill(20, 20, 24, 225);
const QColor pillContent(0xDADAE0);

// NoFocus keeps keyboard focus on the panel, which takes it in showEvent. The object name doubles
// as the lookup key, as _rebuild does for the pill's refresh button.
QToolButton *iconButton(const QString &key, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("iconButton", true);
    button->setAutoRaise(true);
    return button;
}

// The gap is converted to pixels once, here; _applyLayout never resets a row's spacing.
QHBoxLayout *row(QWidget *widget, double gap)
{
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::current().px(gap));
    return layout;
}

} // namespace

QSize KeyboardPanel::minimumSizeHint() const
{
    // The layout decides by the size it gets (compact, narrow toolbar), so the
    // panel itself asks for little.
    const AppTheme &theme = AppTheme::current();
    return {theme.px(240), theme.px(100)};
}

// Builds, left to right: title, output combo, refresh, channel, velocity, octave, computer-keys
// toggle and panic. _applyLayout, _rebuild and retranslate dereference the widgets stored here, so
// this must run before any of them.
QWidget *KeyboardPanel::_buildToolbar()
{
    const AppLocalizations &texts = l10n(this);
    auto *toolbar = new QWidget(_main);
    toolbar->setObjectName(QStringLiteral("keyboard-toolbar"));
    QHBoxLayout *layout = row(toolbar, toolbarGap);

    _title = new QWidget(toolbar);
    _title->setObjectName(QStringLiteral("keyboard-title"));
    QHBoxLayout *titleLayout = row(_title, 6);
    titleLayout->addWidget(new IconView(Icon::piano, iconSize, TextTone::secondary, _title));
    _titleText = new ThemedLabel(texts.keyboardTitle(), TextStyle::titleSmall, _title);
    titleLayout->addWidget(_titleText);
    layout->addWidget(_title);

    _outputSelect = new QComboBox(toolbar);
    _outputSelect->setObjectName(QStringLiteral("keyboard-output"));
    _outputSelect->setToolTip(texts.keyboardChooseOutput());
    _outputSelect->setPlaceholderText(texts.keyboardNoOutputs());
    _outputSelect->setFocusPolicy(Qt::NoFocus);
    _outputSelect->setMinimumContentsLength(8);
    _outputSelect->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A cleared combo or the placeholder reports -1, and the bounds check keeps that from picking
    // a target. _rebuildOutputs blocks this signal while it refills the list.
    connect(_outputSelect, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < _outputs.size())
            _setTarget(_outputs[index]);
    });
    // Stretch 1 gives the combo whatever width the fixed-size controls leave over.
    layout->addWidget(_outputSelect, 1);

    _refresh = iconButton(QStringLiteral("keyboard-refresh"), toolbar);
    _refresh->setToolTip(texts.keyboardRefreshConnected());
    connect(_refresh, &QToolButton::clicked, this, [this] { _run(loadOutputs()); });
    layout->addWidget(_refresh);

    // These controls are created with _main as parent; addWidget reparents each one into the
    // toolbar.
    layout->addWidget(_channelSelect());
    layout->addWidget(_velocityControl());
    layout->addWidget(_octaveControl());
    _keysToggle = _computerKeysToggle(false);
    layout->addWidget(_keysToggle);
    // The refresh and panic icons and the panic tooltip are set in _rebuild, because they depend
    // on palette and scale.
    _panicButton = iconButton(QStringLiteral("keyboard-panic"), toolbar);
    connect(_panicButton, &QToolButton::clicked, this, [this] { _run(panic()); });
    layout->addWidget(_panicButton);
    return toolbar;
}

QWidget *KeyboardPanel::_channelSelect()
{
    _channelCombo = new QComboBox(_main);
    _channelCombo->setObjectName(QStringLiteral("keyboard-channel"));
    _channelCombo->setToolTip(l10n(this).senderChannelTooltip());
    _channelCombo->setFocusPolicy(Qt::NoFocus);
    // Items read "Ch 1" to "Ch 16", while _channel keeps the zero-based index 0..15.
    for (int channel = 1; channel <= 16; ++channel)
        _channelCombo->addItem(QStringLiteral("Ch ") + QString::number(channel));
    connect(_channelCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The clamp turns the -1 of an emptied combo into channel index 0 instead of a negative
        // channel.
        _channel = std::clamp(index, 0, 15);
        _rebuild();
    });
    return _channelCombo;
}

QWidget *KeyboardPanel::_velocityControl()
{
    _velocityBox = new QWidget(_main);
    _velocityBox->setObjectName(QStringLiteral("keyboard-velocity"));
    _velocityBox->setToolTip(l10n(this).senderVelocity());
    QHBoxLayout *layout = row(_velocityBox, 4);
    layout->addWidget(new IconView(Icon::speed, 16, TextTone::secondary, _velocityBox));
    _velocitySlider = new QSlider(Qt::Horizontal, _velocityBox);
    _velocitySlider->setObjectName(QStringLiteral("keyboard-velocity-slider"));
    // A velocity of 0 is excluded because a MIDI note-on with velocity 0 means note-off.
    _velocitySlider->setRange(1, 127);
    // The value is seeded before the connect below, so seeding does not trigger a _rebuild.
    _velocitySlider->setValue(_velocity);
    _velocitySlider->setFocusPolicy(Qt::NoFocus);
    connect(_velocitySlider, &QSlider::valueChanged, this, [this](int value) {
        _velocity = value;
        _rebuild();
    });
    layout->addWidget(_velocitySlider, 1);
    // _rebuild fills the number. The fixed width set in _applyLayout keeps the slider from
    // resizing as the value goes from one digit to three.
    _velocityText = new ThemedLabel(QString(), TextStyle::labelMedium, _velocityBox);
    _velocityText->setObjectName(QStringLiteral("keyboard-velocity-value"));
    _velocityText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(_velocityText);
    return _velocityBox;
}

QWidget *KeyboardPanel::_octaveControl()
{
    _octaveBox = new QWidget(_main);
    _octaveBox->setObjectName(QStringLiteral("keyboard-octave"));
    QHBoxLayout *layout = row(_octaveBox, 2);
    // _rebuild enables the minus and plus buttons only while the shift stays within
    // ±maxOctaveShift.
    _octaveDown = iconButton(QStringLiteral("keyboard-octave-down"), _octaveBox);
    _octaveDown->setText(QStringLiteral("−"));
    connect(_octaveDown, &QToolButton::clicked, this, [this] { _shiftOctave(-1); });
    _octaveRange = new ThemedLabel(QString(), TextStyle::labelMedium, _octaveBox);
    _octaveRange->setObjectName(QStringLiteral("keyboard-octave-range"));
    _octaveRange->setAlignment(Qt::AlignCenter);
    _octaveUp = iconButton(QStringLiteral("keyboard-octave-up"), _octaveBox);
    _octaveUp->setText(QStringLiteral("+"));
    connect(_octaveUp, &QToolButton::clicked, this, [this] { _shiftOctave(+1); });
    layout->addWidget(_octaveDown);
    layout->addWidget(_octaveRange);
    layout->addWidget(_octaveUp);
    return _octaveBox;
}

// Both the toolbar and pill variants flip the same _computerKeys. Clearing the held and repeating
// sets means no key pressed under the old mode stays tracked after the switch.
QToolButton *KeyboardPanel::_computerKeysToggle(bool small)
{
    auto *toggle = iconButton(small ? QStringLiteral("keyboard-pill-keys") : QStringLiteral("keyboard-computer-keys"), _main);
    connect(toggle, &QToolButton::clicked, this, [this] {
        _computerKeys = !_computerKeys;
        _heldKeys.clear();
        _repeatingKeys.clear();
        _rebuild();
    });
    return toggle;
}

// The pill is a floating child of _main that _placePill positions with move. The event filter
// catches clicks on its background, and _applyLayout shows it only in the compact layout.
QFrame *KeyboardPanel::_buildPill()
{
    auto *pill = new QFrame(_main);
    pill->setObjectName(QStringLiteral("keyboard-pill"));
    pill->setCursor(Qt::PointingHandCursor);
    pill->installEventFilter(this);
    QHBoxLayout *layout = row(pill, 4);
    auto *icon = new IconView(Icon::route, pillIcon, TextTone::secondary, pill);
    // A fixed light tint reads on the dark pill whatever the theme.
    icon->setColorOverride(pillContent);
    layout->addWidget(icon);
    _pillTarget = new ThemedLabel(QString(), TextStyle::labelMedium, pill);
    _pillTarget->setObjectName(QStringLiteral("keyboard-pill-target"));
    _pillTarget->setColorOverride(pillContent);
    layout->addWidget(_pillTarget);
    _pillRefresh = iconButton(QStringLiteral("keyboard-pill-refresh"), pill);
    _pillRefresh->setToolTip(l10n(this).keyboardRefreshOutputs());
    connect(_pillRefresh, &QToolButton::clicked, this, [this] { _run(loadOutputs()); });
    layout->addWidget(_pillRefresh);
    _pillKeysToggle = _computerKeysToggle(true);
    // Parented to the pill so that _applyLayout's findChildren sizes it with the other pill
    // buttons.
    _pillKeysToggle->setParent(pill);
    layout->addWidget(_pillKeysToggle);
    _pillPanic = iconButton(QStringLiteral("keyboard-pill-panic"), pill);
    connect(_pillPanic, &QToolButton::clicked, this, [this] { _run(panic()); });
    layout->addWidget(_pillPanic);
    // Starts hidden; _applyLayout alone decides when the pill shows.
    pill->hide();
    return pill;
}

bool KeyboardPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is not consumed; the piano area still gets it after the piano is re-placed.
    if (watched == _pianoArea && event->type() == QEvent::Resize)
        _placePiano();
    // A click on the pill outside its buttons opens the target dialog.
    if (watched == _pill && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (event->type() == QEvent::MouseButtonRelease)
            showTargetDialog();
        // Both press and release are swallowed so neither reaches the pill or its parent; only the
        // release opens the dialog. Right and middle clicks fall through.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _applyLayout();
}

void KeyboardPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Taking focus on show lets the computer keys play without a first click.
    setFocus();
    _applyLayout();
}

// Compact mode depends on height alone. Width then hides the title, refresh and velocity widgets,
// each below its own threshold. Every px-derived size and style is recomputed here, so a scale
// change takes effect the next time this runs.
void KeyboardPanel::_applyLayout()
{
    const AppTheme &theme = AppTheme::current();
    // theme.logical turns pixels back into logical units, so the thresholds compare in the same
    // units as their constants.
    const double width = theme.logical(this->width());
    _compact = theme.logical(height()) <= compactMaxHeight;
    _toolbar->setVisible(!_compact);
    _divider->setVisible(!_compact);
    _title->setVisible(width >= titleMinWidth);
    _refresh->setVisible(width >= refreshMinWidth);
    _velocityBox->setVisible(width >= velocityMinWidth);
    _velocityBox->setFixedWidth(theme.px(velocityWidth));
    _velocityText->setFixedWidth(theme.px(24));
    // As wide as the widest range ("C7–B8" at +3 octaves), so the buttons stay put.
    _octaveRange->setFixedWidth(_octaveRange->fontMetrics().horizontalAdvance(QStringLiteral("C8–B8")) + theme.px(8));
    // At small scales px(1) can round to 0; max keeps the divider at least one pixel tall.
    _divider->setFixedHeight(std::max(1, theme.px(1)));
    _divider->setStyleSheet(QStringLiteral("QFrame#keyboard-divider { background: %1; border: none; }")
                                .arg(theme.palette().border.name(QColor::HexArgb)));
    const int padH = theme.px(toolbarPaddingH);
    const int padV = theme.px(toolbarPaddingV);
    _toolbar->layout()->setContentsMargins(padH, padV, padH, padV);
    // A radius of 13 is half of 22-high buttons plus margins of 2 above and below, 26 in all, so
    // the ends round fully when the buttons set the pill's height.
    _pill->setStyleSheet(QStringLiteral("QFrame#keyboard-pill { background: %1; border-radius: %2px; }")
                             .arg(pillFill.name(QColor::HexArgb))
                             .arg(theme.px(13)));
    _pill->layout()->setContentsMargins(theme.px(10), theme.px(2), theme.px(4), theme.px(2));
    // Small buttons keep the pill low, leaving the keys below it their height.
    for (QToolButton *button : _pill->findChildren<QToolButton *>())
        button->setFixedSize(theme.px(pillButton), theme.px(pillButton));
    // While loading, the pill stays hidden even in compact mode.
    _pill->setVisible(_compact && !_loading);
    // The pill goes first: _placePiano reads the pill's geometry to find where the keys may start.
    _placePill();
    _placePiano();
}

void KeyboardPanel::retranslate()
{
    const AppLocalizations &texts = l10n(this);
    _titleText->setText(texts.keyboardTitle());
    _outputSelect->setToolTip(texts.keyboardChooseOutput());
    _outputSelect->setPlaceholderText(texts.keyboardNoOutputs());
    _refresh->setToolTip(texts.keyboardRefreshConnected());
    _channelCombo->setToolTip(texts.senderChannelTooltip());
    _velocityBox->setToolTip(texts.senderVelocity());
    _pillRefresh->setToolTip(texts.keyboardRefreshOutputs());
    // Output labels come from portLabel with the current texts, so the combo is refilled. The
    // pill's "no target" text can change width, so it is placed again.
    _rebuildOutputs();
    _placePill();
    _rebuild();
}

// Sets the full name first, then measures how far the pill overruns _main minus an inset on each
// side. Example: _main 300 wide and inset 8 leave 284; a pill 334 wide gives spare 50, so a label
// with a 200-wide hint is elided in the middle to 150.
void KeyboardPanel::_placePill()
{
    const AppTheme &theme = AppTheme::current();
    const AppLocalizations &texts = l10n(this);
    const QString name = _target ? portLabel(*_target, texts) : texts.keyboardNoTarget();
    // A long port name gives way so the pill stays within a narrow window.
    const int inset = theme.px(pillInset);
    _pillTarget->setText(name);
    _pillTarget->setToolTip(name);
    _pill->adjustSize();
    const int spare = _pill->width() - (_main->width() - 2 * inset);
    if (spare > 0) {
        // When the overrun exceeds the whole label width, room stops at 0 instead of going
        // negative.
        const int room = std::max(0, _pillTarget->sizeHint().width() - spare);
        _pillTarget->setText(_pillTarget->fontMetrics().elidedText(name, Qt::ElideMiddle, room));
        _pill->adjustSize();
    }
    // A hidden pill still gets its text and size kept current, but only a visible one is moved to
    // the top-right corner and raised above the keys.
    if (_pill->isVisible()) {
        _pill->move(_main->width() - _pill->width() - inset, inset);
        _pill->raise();
    }
}

void KeyboardPanel::_placePiano()
{
    const AppTheme &theme = AppTheme::current();
    // In the compact layout the pill floats above the keys, never over them: a
    // click on a key must play it, not open the target dialog.
    int top = 0;
    // QRect::bottom is y + height - 1, hence the +1. The result is clamped so that an offset
    // beyond the area never makes the height negative.
    if (_compact && _pill->isVisible())
        top = std::clamp(_pill->geometry().bottom() + 1 + theme.px(pillGap) - _pianoArea->y(), 0, _pianoArea->height());
    const int height = _pianoArea->height() - top;
    const QSizeF available(theme.logical(_pianoArea->width()), theme.logical(height));
    // boxSize works in logical units. Its height is capped at the real pixel height afterwards, so
    // rounding in px cannot overflow the space below the pill.
    const QSizeF box = piano::boxSize(available);
    const QSize pixels(theme.px(box.width()), std::min(theme.px(box.height()), height));
    // The piano is centred both ways within the area that remains below top.
    _piano->setGeometry((_pianoArea->width() - pixels.width()) / 2, top + (height - pixels.height()) / 2,
                        pixels.width(), pixels.height());
}

void KeyboardPanel::_rebuildOutputs()
{
    // The blocker keeps clear, addItem and setCurrentIndex from firing the handler that calls
    // _setTarget.
    const QSignalBlocker blocker(_outputSelect);
    _outputSelect->clear();
    const AppLocalizations &texts = l10n(this);
    for (const PortInfo &port : std::as_const(_outputs))
        _outputSelect->addItem(portLabel(port, texts));
    // An absent target, or one no longer in _outputs (indexOf returns -1), leaves the combo on its
    // placeholder.
    _outputSelect->setCurrentIndex(_target ? int(_outputs.indexOf(*_target)) : -1);
}

void KeyboardPanel::_refreshPiano()
{
    QSet<int> lit;
    // Every MIDI note 0..127 is asked through isActive; the lit set and the shift go to the piano
    // together.
    for (int note = 0; note < 128; ++note) {
        if (isActive(note))
            lit.insert(note);
    }
    _piano->setOctaveShift(_octaveShift);
    _piano->setActiveNotes(lit);
}

// Brings every state-driven control in line with the panel's fields. It runs after channel,
// velocity and keys-toggle changes and from retranslate.
void KeyboardPanel::_rebuild()
{
    const AppTheme &theme = AppTheme::current();
    const Palette &palette = theme.palette();
    const AppLocalizations &texts = l10n(this);
    _refreshPiano();

    _velocityText->setText(QString::number(_velocity));
    // The range label spans the lowest white key of the shifted order and the note 23 semitones
    // above it. For example, lowest 48 gives 48 to 71, twenty-four notes.
    const int lowest = piano::whiteOrder(_octaveShift).first();
    _octaveRange->setText(piano::keyName(lowest) + QStringLiteral("–") + piano::keyName(lowest + 23));
    _octaveDown->setEnabled(_octaveShift > -maxOctaveShift);
    _octaveUp->setEnabled(_octaveShift < maxOctaveShift);
    const QString hint = octaveHint();
    for (QWidget *widget : {static_cast<QWidget *>(_octaveBox), static_cast<QWidget *>(_octaveDown),
                            static_cast<QWidget *>(_octaveUp), static_cast<QWidget *>(_octaveRange)})
        widget->setToolTip(hint);

    // The toolbar toggle shows its state by colour, accent or muted. The pill toggle always uses
    // pillContent, so on the pill the state shows only in the tooltip.
    const QString keysTip = _computerKeys ? texts.keyboardComputerOn() : texts.keyboardComputerOff();
    _keysToggle->setIcon(Icons::icon(Icon::keyboard, _computerKeys ? palette.accent : palette.textMuted));
    _keysToggle->setIconSize(QSize(theme.px(iconSize), theme.px(iconSize)));
    _keysToggle->setToolTip(keysTip);
    _pillKeysToggle->setIcon(Icons::icon(Icon::keyboard, pillContent));
    _pillKeysToggle->setIconSize(QSize(theme.px(pillIcon), theme.px(pillIcon)));
    _pillKeysToggle->setToolTip(keysTip);
    _refresh->setIcon(Icons::icon(Icon::refresh, palette.textSecondary));
    _refresh->setIconSize(QSize(theme.px(iconSize), theme.px(iconSize)));
    // This is the pill's refresh button, found by the object name iconButton gave it.
    auto *pillRefresh = _pill->findChild<QToolButton *>(QStringLiteral("keyboard-pill-refresh"));
    pillRefresh->setIcon(Icons::icon(Icon::refresh, pillContent));
    pillRefresh->setIconSize(QSize(theme.px(pillIcon), theme.px(pillIcon)));

    // The Escape shortcut is appended in the platform's native spelling.
    const QString panicTip = texts.senderPanicTooltip() + QStringLiteral(" (") +
                             QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText) + QLatin1Char(')');
    _panicButton->setIcon(Icons::icon(Icon::panic, palette.error));
    _panicButton->setIconSize(QSize(theme.px(iconSize), theme.px(iconSize)));
    _panicButton->setToolTip(panicTip);
    _pillPanic->setIcon(Icons::icon(Icon::panic, pillContent));
    _pillPanic->setIconSize(QSize(theme.px(pillIcon), theme.px(pillIcon)));
    _pillPanic->setToolTip(panicTip);

    // The target name may have changed since the last placement, so the pill is re-elided and
    // re-placed.
    _placePill();
}
