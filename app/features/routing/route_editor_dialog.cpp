/*
 * Builds a dialog that edits one route's options: a chip per message type, sixteen channel
 * toggles, a target-channel combo, a signed transpose box, and a velocity mode with one shared
 * value box, above a divider and a Cancel/Done footer. The constructor seeds every control from
 * the given RouteOptions and transpose, and nothing is written back while the dialog is open.
 * After it closes, the caller reads transpose and options, which build a fresh RouteOptions from
 * the controls. The one velocity box serves both fixed and percent modes, so _fixedVelocity and
 * _percentVelocity remember each mode's value. _followVelocityMode swaps range, suffix and value
 * when the mode changes.
 */
#include "features/routing/route_editor_dialog.h"

#include "features/monitor/monitor_filter_section.h"
#include "features/routing/route_summary.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/panel_body.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"
#include "theme/wrap_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The thin line above the buttons, as in the settings dialog.
class FooterLine : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Painted in the border colour at paint time, so a theme change shows on the next repaint;
    // _restyle sets its height.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), AppTheme::current().palette().border); }
};

// Callers reach the WrapLayout through box->layout(), which lets the chips or toggles flow onto
// more lines.
QWidget *wrapped(QWidget *parent)
{
    auto *box = new QWidget(parent);
    new WrapLayout(6, box);
    return box;
}

// Shows "+12" for upward transposes, so the sign is never in doubt.
class SignedSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    // Display only: 12 shows as "+12", -5 as "-5", 0 as "0".
    QString textFromValue(int value) const override
    {
        return value > 0 ? QStringLiteral("+") + QString::number(value) : QString::number(value);
    }
};

} // namespace

RouteEditorDialog::RouteEditorDialog(const QString &routeNames, int transpose, const RouteOptions &options,
                                     QWidget *parent)
    : QDialog(parent), _toChannel(new QComboBox), _transpose(new SignedSpinBox), _velocityMode(new QComboBox),
      _velocity(new QSpinBox), _cancel(new QPushButton), _done(new QPushButton), _footer(new QWidget)
{
    setObjectName(QStringLiteral("route-editor"));
    const AppLocalizations &texts = l10n(parent ? static_cast<QObject *>(parent) : this);
    setWindowTitle(texts.routingEditTitle());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *body = new PanelBody(this);
    column->addWidget(body, 1);

    auto *group = new FormGroup(routeNames, nullptr, body->column());
    group->setObjectName(QStringLiteral("route-editor-group"));

    QWidget *typeBox = wrapped(nullptr);
    const QStringList labels = routeTypeLabels(texts);
    // Both _types and the labels are indexed by the enum's integer value, so allRouteTypeList and
    // routeTypeLabels must keep RouteType order within the eight slots.
    for (RouteType type : allRouteTypeList) {
        auto *chip = new MonitorTypeChip(typeBox);
        chip->setObjectName(QStringLiteral("route-editor-type-") + routeTypeName(type));
        chip->setText(labels[int(type)]);
        chip->setChecked(options.passes(type));
        typeBox->layout()->addWidget(chip);
        _types[std::size_t(type)] = chip;
    }
    group->addRow(new FormRow(texts.routingEditTypes(), typeBox, QString(), labelWidth));

    QWidget *channelBox = wrapped(nullptr);
    // Channels are 1-based here and in passesChannel but stored 0-based in _channels.
    for (int channel = 1; channel <= 16; ++channel) {
        auto *toggle = new MonitorChannelToggle(channel, channelBox);
        toggle->setObjectName(QStringLiteral("route-editor-channel-%1").arg(channel));
        toggle->setToolTip(texts.monitorChannelTooltip(channel));
        toggle->setChecked(options.passesChannel(channel));
        channelBox->layout()->addWidget(toggle);
        _channels[std::size_t(channel - 1)] = toggle;
    }
    group->addRow(new FormRow(texts.routingEditChannels(), channelBox, QString(), labelWidth));

    _toChannel->setObjectName(QStringLiteral("route-editor-to-channel"));
    // Item 0 keeps the channel and item n is channel n, so the combo index equals toChannel (0 to
    // 16); the line below and options() rely on that. Example: toChannel 10 selects index 10,
    // shown as "10".
    _toChannel->addItem(texts.routingEditKeepChannel(), 0);
    for (int channel = 1; channel <= 16; ++channel)
        _toChannel->addItem(QString::number(channel), channel);
    _toChannel->setCurrentIndex(options.toChannel);
    group->addRow(new FormRow(texts.routingEditToChannel(), _toChannel, QString(), labelWidth));

    _transpose->setObjectName(QStringLiteral("route-editor-transpose"));
    // QSpinBox clamps a transpose outside this range when it is set.
    _transpose->setRange(minRouteTranspose, maxRouteTranspose);
    _transpose->setValue(transpose);
    group->addRow(new FormRow(texts.routingEditTranspose(), _transpose, QString(), labelWidth));

    auto *velocityLine = new QWidget;
    auto *velocityLayout = new QHBoxLayout(velocityLine);
    velocityLayout->setContentsMargins(0, 0, 0, 0);
    _velocityMode->setObjectName(QStringLiteral("route-editor-velocity-mode"));
    _velocityMode->addItem(texts.routingEditVelocityAsPlayed());
    _velocityMode->addItem(texts.routingEditVelocityFixed());
    _velocityMode->addItem(texts.routingEditVelocityPercent());
    _velocity->setObjectName(QStringLiteral("route-editor-velocity"));
    (options.velocityMode == RouteVelocityMode::percent ? _percentVelocity : _fixedVelocity) = options.velocity;
    // Items were added in enum order, so the index equals the RouteVelocityMode value.
    _velocityMode->setCurrentIndex(int(options.velocityMode));
    velocityLayout->addWidget(_velocityMode, 1);
    velocityLayout->addWidget(_velocity);
    group->addRow(new FormRow(texts.routingEditVelocity(), velocityLine, QString(), labelWidth));
    // Loads the range, suffix and value for the starting mode before the value handler below is
    // connected.
    _followVelocityMode();
    connect(_velocityMode, &QComboBox::currentIndexChanged, this, [this] { _followVelocityMode(); });
    // Edits go to the memory of the mode now shown. In asPlayed mode the box is disabled and
    // nothing is stored.
    connect(_velocity, &QSpinBox::valueChanged, this, [this](int value) {
        if (_velocityMode->currentIndex() == int(RouteVelocityMode::fixed))
            _fixedVelocity = value;
        else if (_velocityMode->currentIndex() == int(RouteVelocityMode::percent))
            _percentVelocity = value;
    });
    body->addWidget(group);

    // _restyle finds this line again by its object name.
    auto *line = new FooterLine(this);
    line->setObjectName(QStringLiteral("route-editor-divider"));
    column->addWidget(line);
    auto *footer = new QHBoxLayout(_footer);
    footer->addStretch(1);
    _cancel->setObjectName(QStringLiteral("route-editor-cancel"));
    _cancel->setText(texts.routingEditCancel());
    _cancel->setAutoDefault(false);
    _done->setObjectName(QStringLiteral("route-editor-done"));
    _done->setText(texts.routingEditDone());
    _done->setProperty("buttonStyle", QStringLiteral("filled"));
    // Enter accepts. With Cancel's auto-default off, Enter stays on Done even while Cancel has
    // focus.
    _done->setDefault(true);
    footer->addWidget(_cancel);
    footer->addWidget(_done);
    column->addWidget(_footer);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_done, &QPushButton::clicked, this, &QDialog::accept);

    followTheme(this, &RouteEditorDialog::_restyle);
    _restyle();
}

void RouteEditorDialog::_followVelocityMode()
{
    const auto mode = RouteVelocityMode(_velocityMode->currentIndex());
    // Without blocking, range and value changes here would reach the value handler. Example: going
    // from percent 150 to fixed, setRange(1, 127) clamps to 127 and would store 127 as the fixed
    // value before restoring it.
    const QSignalBlocker quiet(_velocity);
    _velocity->setEnabled(mode != RouteVelocityMode::asPlayed);
    if (mode == RouteVelocityMode::percent) {
        _velocity->setRange(1, 200);
        _velocity->setSuffix(QStringLiteral(" %"));
        _velocity->setValue(_percentVelocity);
    } else {
        _velocity->setRange(1, 127);
        _velocity->setSuffix(QString());
        _velocity->setValue(_fixedVelocity);
    }
}

void RouteEditorDialog::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    // At least one pixel, so the divider never vanishes at small scales.
    findChild<QWidget *>(QStringLiteral("route-editor-divider"))->setFixedHeight(std::max(1, theme.px(1)));
    _footer->layout()->setContentsMargins(theme.px(16), theme.px(10), theme.px(16), theme.px(12));
    _footer->layout()->setSpacing(theme.px(8));
    setMinimumWidth(theme.px(width));
}

int RouteEditorDialog::transpose() const
{
    return _transpose->value();
}

RouteOptions RouteEditorDialog::options() const
{
    RouteOptions options;
    // The masks start at zero, so only checked chips and toggles pass. Example: channels 1 and 3
    // checked give 0b101 = 5.
    options.types = 0;
    for (RouteType type : allRouteTypeList)
        if (_types[std::size_t(type)]->isChecked())
            options.types |= RouteOptions::typeBit(type);
    options.channels = 0;
    for (int channel = 1; channel <= 16; ++channel)
        if (_channels[std::size_t(channel - 1)]->isChecked())
            options.channels |= std::uint16_t(1u << (channel - 1));
    // Valid because combo index and target channel coincide, 0 meaning keep.
    options.toChannel = _toChannel->currentIndex();
    options.velocityMode = RouteVelocityMode(_velocityMode->currentIndex());
    // In asPlayed mode the box's value is ignored and velocity keeps whatever RouteOptions starts
    // with.
    if (options.velocityMode != RouteVelocityMode::asPlayed)
        options.velocity = _velocity->value();
    return options;
}
