// The Sender panel's screen: the form, made once the outputs are first listed
// and again when loopback support changes (the source switch comes and goes),
// and brought up to date with the panel's state by _refresh.
#include "features/sender/sender_panel.h"

#include "features/shell/port_labels.h"

#include "features/sender/sender_formatting.h"
#include "features/sender/slider_send_trigger.h"
#include "features/sender/sysex_file_row.h"
#include "features/shell/virtual_source_controller.h"
#include "l10n/app_localizations.h"
#include "theme/contrast.h"
#include "theme/app_theme.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/header_action.h"
#include "theme/icons.h"
#include "theme/panel_body.h"
#include "theme/panel_header.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Unscaled width of each slider readout; _restyle passes it through theme.px so the readouts form
// one column across the rows.
constexpr double valueSlotWidth = 52;
// Gap between controls in a line; it is set when the line is built and again by _restyle on every
// line marked with controlLineProperty.
constexpr double controlGap = 8;
// Padding of the SysEx row only, the one row listed in _paddedRows.
constexpr double rowPaddingH = 14;
constexpr double rowPaddingV = 8;
constexpr double headerTop = 12; // the titles of all panels sit at one height
// Steps of a size a user feels: a page of the controller slider is 8 of 128 values,
// a pitch bend page 1,024 of 16,384 (an eighth of the way to either end) and its key
// step one unit of the upper seven bits.
constexpr int ccPageStep = 8;
constexpr int pitchPageStep = 1024;
constexpr int pitchSingleStep = 128;

// Marks the lines of controls, whose gaps follow the UI scale.
constexpr const char *controlLineProperty = "senderControlLine";
// Marks the pitch bend's centre button and its stand-ins, whose icon follows the theme.
constexpr const char *centerButtonProperty = "senderCenterButton";

// Builds one horizontal line of controls with no margins: a part with stretch 1 takes the spare
// width, and a part with stretch 0 keeps its size hint. The line is marked so that _restyle can
// find it and rescale its gap.
QWidget *controlLine(std::initializer_list<std::pair<QWidget *, int>> parts)
{
    auto *line = new QWidget;
    line->setProperty(controlLineProperty, true);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::current().px(controlGap));
    for (const auto &[widget, stretch] : parts)
        layout->addWidget(widget, stretch);
    return line;
}

// Gives count labels counting up from first. For example, numbered(16, 1) gives "1" to "16", so
// the combo's index 0 shows "1" and the index itself is the zero-based value the panel stores.
QStringList numbered(int count, int first)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(QString::number(first + i));
    return items;
}

} // namespace

// Builds the whole form, replacing any earlier one. deleteLater leaves the old form alive until
// control returns to the event loop.
void SenderPanel::_buildContent()
{
    if (_content) {
        _pages->removeWidget(_content);
        _content->deleteLater();
    }
    // These lists point into the old form. The builders below append to them, so they must be
    // empty first or they would mix widgets from both forms.
    _sendButtons.clear();
    _valueTexts.clear();
    _paddedRows.clear();
    _standIns.clear();
    // Records whether this form carries the source switch, matching _loopbackSupported at build
    // time.
    _builtWithSource = _loopbackSupported;

    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("sender-content"));
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const AppLocalizations &texts = l10n(this);
    _header = new PanelHeader(texts.navSender(), texts.senderSubtitle(), _content);
    _header->setObjectName(QStringLiteral("sender-header"));
    _header->setCompactWidth(compactWidth);
    // The panic action goes through _run like every send.
    _header->addAction(new HeaderAction({.icon = Icon::panic,
                                         .label = texts.monitorPanic(),
                                         .onPressed = [this] { _run(_panic()); },
                                         .tooltip = texts.senderPanicTooltip(),
                                         .key = QStringLiteral("sender-panic"),
                                         .style = HeaderActionStyle::danger}));
    // The header sits in its own bar, whose margins _restyle sets so that it lines up with the
    // body.
    _headerBar = new QWidget(_content);
    auto *headerLayout = new QVBoxLayout(_headerBar);
    headerLayout->addWidget(_header);
    layout->addWidget(_headerBar);
    auto *body = new PanelBody(_content);
    body->addWidget(_buildUntitledGroup());
    body->addWidget(_buildNoteGroup());
    body->addWidget(_buildProgramGroup());
    body->addWidget(_buildControlGroup());
    body->addWidget(_buildPitchGroup());
    body->addWidget(_buildSysexGroup());
    // The body takes all height below the header.
    layout->addWidget(body, 1);
    _pages->addWidget(_content);
    _pages->setCurrentWidget(_content);
    // The builders leave colours, fonts, icons and scaled widths unset; _restyle applies them to
    // the new widgets.
    _restyle();
}

QWidget *SenderPanel::_buildUntitledGroup()
{
    const AppLocalizations &texts = l10n(this);
    auto *group = new FormGroup();
    // Starts empty with no selection; _refreshOutputs fills it from _outputs.
    _outputSelect = _dropdown({}, -1, texts.senderOutputTooltip(), QStringLiteral("sender-output"));
    // The index is checked because a cleared or empty combo reports -1. _refreshOutputs blocks
    // this combo's signals, so only a user's choice reaches this handler.
    connect(_outputSelect, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < _outputs.size()) {
            _target = _outputs[index];
            _refresh();
        }
    });
    _noOutputs = new ThemedLabel(texts.keyboardNoOutputs(), TextStyle::bodySmall);
    _noOutputs->setObjectName(QStringLiteral("sender-no-outputs"));
    // The combo and the no-outputs label share one line, and _refresh shows exactly one of them.
    group->addRow(new FormRow(withoutTrailingColon(texts.senderSendTo()), controlLine({{_outputSelect, 1}, {_noOutputs, 1}}),
                              QString(), labelWidth));

    auto *channel = _dropdown(numbered(16, 1), _channel, texts.senderChannelTooltip(), QStringLiteral("sender-channel"));
    // The index is stored as is: "1" is channel 0, and "16" is channel 15.
    connect(channel, &QComboBox::currentIndexChanged, this, [this](int index) { _channel = index; });
    group->addRow(new FormRow(texts.senderChannel(), channel, QString(), labelWidth));

    // A rebuild without loopback must leave these null, because _refresh tests _sourceSwitch
    // before touching either one.
    _sourceSwitch = nullptr;
    _sourceDescription = nullptr;
    if (_loopbackSupported) {
        _sourceSwitch = new ToggleSwitch();
        _sourceSwitch->setObjectName(QStringLiteral("sender-source-switch"));
        // clicked fires only on a user's click, not on the setChecked in _refresh, so refreshing
        // the switch does not toggle the source again.
        connect(_sourceSwitch, &QAbstractButton::clicked, this,
                [this](bool on) { _run(_services.virtualSource.setActive(on)); });
        // At the row's end, where a switch sits in every other settings row.
        auto *row = new FormRow(texts.senderSource(), controlLine({{new QWidget, 1}, {_sourceSwitch, 0}}),
                                texts.senderPublish(), labelWidth);
        // The description is kept so that _refresh can swap its text while the source is active.
        _sourceDescription = row->description();
        group->addRow(row);
    }
    return group;
}

QWidget *SenderPanel::_buildNoteGroup()
{
    const AppLocalizations &texts = l10n(this);
    auto *group = new FormGroup(texts.senderNote());
    QStringList notes;
    // There is one item per note number from 0 to 127, so the combo index is the note number
    // itself.
    for (int note = 0; note < 128; ++note)
        notes.append(senderNoteItem(note));
    auto *note = _dropdown(notes, _note, texts.senderNote(), QStringLiteral("sender-note"));
    connect(note, &QComboBox::currentIndexChanged, this, [this](int index) { _note = index; });
    auto *send = _sendButton(texts.senderSendNoteTooltip(), QStringLiteral("sender-send-note"), &SenderPanel::_sendNote);
    group->addRow(new FormRow(texts.senderNote(), controlLine({{note, 1}, {send, 0}}), QString(), labelWidth));

    // The range starts at 1, because in MIDI a Note On with velocity 0 counts as a Note Off.
    auto *velocity = _slider(1, 127, int(_velocity), QStringLiteral("sender-velocity"));
    _velocityText = _valueText(QStringLiteral("sender-velocity-value"));
    connect(velocity, &QSlider::valueChanged, this, [this](int value) {
        _velocity = value;
        _refresh();
    });
    group->addRow(new FormRow(texts.senderVelocity(),
                              controlLine({{velocity, 1}, {_velocityText, 0}, {_placeholder(_centerButton()), 0},
                                           {_placeholder(_sendButton(QString(), QString(), nullptr)), 0}}),
                              QString(), labelWidth));
    return group;
}

QWidget *SenderPanel::_buildProgramGroup()
{
    const AppLocalizations &texts = l10n(this);
    auto *group = new FormGroup(QStringLiteral("Program Change"));
    // The list shows 1 to 128, while _program holds the index 0 to 127.
    auto *program = _dropdown(numbered(128, 1), _program, texts.senderProgramTooltip(), QStringLiteral("sender-program"));
    connect(program, &QComboBox::currentIndexChanged, this, [this](int index) { _program = index; });
    auto *send = _sendButton(texts.senderSendProgramTooltip(), QStringLiteral("sender-send-program"),
                             &SenderPanel::_sendProgram);
    group->addRow(new FormRow(texts.senderProgram(), controlLine({{program, 1}, {send, 0}}), QString(), labelWidth));
    return group;
}

QWidget *SenderPanel::_buildControlGroup()
{
    const AppLocalizations &texts = l10n(this);
    auto *group = new FormGroup(QStringLiteral("Control Change"));
    QStringList controllers;
    for (int cc = 0; cc < 128; ++cc)
        controllers.append(senderControllerItem(cc));
    auto *controller = _dropdown(controllers, _controller, texts.senderCcTooltip(), QStringLiteral("sender-controller"));
    connect(controller, &QComboBox::currentIndexChanged, this, [this](int index) { _controller = index; });
    group->addRow(new FormRow(texts.senderController(), controller, QString(), labelWidth));

    // A page of 8 crosses the range 0 to 127 in 16 steps.
    auto *value = _slider(0, 127, int(_controllerValue), QStringLiteral("sender-cc-value"));
    value->setPageStep(ccPageStep);
    _ccValueText = _valueText(QStringLiteral("sender-cc-value-text"));
    // Moving the slider only updates the readout here; sending is left to the trigger and the
    // button.
    connect(value, &QSlider::valueChanged, this, [this](int v) {
        _controllerValue = v;
        _refresh();
    });
    // The trigger is made on the slider and asks for a send on its own terms. Its request runs
    // _sendCc just as the button does.
    connect(new SliderSendTrigger(value), &SliderSendTrigger::sendRequested, this, [this] { _run(_sendCc()); });
    auto *send = _sendButton(texts.senderSendCcTooltip(), QStringLiteral("sender-send-cc"), &SenderPanel::_sendCc);
    group->addRow(new FormRow(texts.senderValue(),
                              controlLine({{value, 1}, {_ccValueText, 0}, {_placeholder(_centerButton()), 0}, {send, 0}}),
                              QString(), labelWidth));
    return group;
}

QWidget *SenderPanel::_buildPitchGroup()
{
    const AppLocalizations &texts = l10n(this);
    auto *group = new FormGroup(QStringLiteral("Pitch Bend"));
    // The range -8192 to 8191 covers the 16,384 values of a 14-bit bend, with 0 as the centre.
    _pitchSlider = _slider(-8192, 8191, int(_pitch), QStringLiteral("sender-pitch"));
    _pitchSlider->setToolTip(texts.senderPitchTooltip());
    _pitchSlider->setSingleStep(pitchSingleStep);
    _pitchSlider->setPageStep(pitchPageStep);
    _pitchText = _valueText(QStringLiteral("sender-pitch-value"));
    // _pitch follows the slider so that the readout and the next send use it.
    connect(_pitchSlider, &QSlider::valueChanged, this, [this](int v) {
        _pitch = v;
        _refresh();
    });
    auto *pitchTrigger = new SliderSendTrigger(_pitchSlider);
    connect(pitchTrigger, &SliderSendTrigger::sendRequested, this, [this] { _run(_sendPitch()); });
    QPushButton *center = _centerButton();
    center->setObjectName(QStringLiteral("sender-pitch-center"));
    center->setToolTip(texts.senderPitchCenterTooltip());
    // The button sends the centre even when the slider already rests there.
    connect(center, &QPushButton::clicked, this, [this, pitchTrigger] {
        pitchTrigger->cancel(); // the centre is what goes out now
        // _pitch is set here, and the panel refreshed below, because setValue emits nothing when
        // the slider is already at 0.
        _pitch = 0;
        _pitchSlider->setValue(0);
        _refresh();
        _run(_sendPitch());
    });
    auto *send = _sendButton(texts.senderSendPitchTooltip(), QStringLiteral("sender-send-pitch"), &SenderPanel::_sendPitch);
    group->addRow(new FormRow(texts.senderValue(), controlLine({{_pitchSlider, 1}, {_pitchText, 0}, {center, 0}, {send, 0}}),
                              QString(), labelWidth));
    return group;
}

QWidget *SenderPanel::_buildSysexGroup()
{
    const AppLocalizations &texts = l10n(this);
    auto *group = new FormGroup(QStringLiteral("SysEx"));
    // A plain row with a vertical layout holding the field, the error, the help and the file row;
    // _restyle sets its padding through _paddedRows.
    auto *row = new QWidget();
    auto *layout = new QVBoxLayout(row);
    _sysexField = new QLineEdit(_sysexText);
    _sysexField->setObjectName(QStringLiteral("sender-sysex"));
    _sysexField->setPlaceholderText(QStringLiteral("F0 … F7"));
    // A line edit stops at 32,767 characters by default, a third of what a long
    // dump typed as hex takes; the output's own limit is the one that counts.
    _sysexField->setMaxLength(std::numeric_limits<int>::max());
    _sysexField->installEventFilter(this);
    // An edit only stores the text; nothing is parsed or sent until a send runs.
    connect(_sysexField, &QLineEdit::textChanged, this, [this](const QString &text) { _sysexText = text; });
    // Return sends the field, as the button beside it does.
    connect(_sysexField, &QLineEdit::returnPressed, this, [this] { _run(_sendSysex()); });
    auto *send = _sendButton(texts.senderSendSysexTooltip(), QStringLiteral("sender-send-sysex"), &SenderPanel::_sendSysex);
    layout->addWidget(controlLine({{_sysexField, 1}, {send, 0}}));
    _sysexErrorText = new ThemedLabel(QString(), TextStyle::bodySmall);
    _sysexErrorText->setObjectName(QStringLiteral("sender-sysex-error"));
    _sysexErrorText->setWordWrap(true);
    layout->addWidget(_sysexErrorText);
    auto *help = new ThemedLabel(texts.senderSysexHelp(), TextStyle::bodySmall);
    help->setObjectName(QStringLiteral("sender-sysex-help"));
    help->setWordWrap(true);
    layout->addWidget(help);
    // The file row gets a getter rather than a value, so it reads the panel's target at the moment
    // it is used, not the one at build time.
    _sysexFileRow = new SysexFileRow({_services.client, _services.log, _services.fileDialogs,
                                      _services.preferences, [this] { return _target; }},
                                     this);
    layout->addWidget(_sysexFileRow);
    _paddedRows.append(row);
    group->addRow(row);
    return group;
}

// A current of -1 leaves nothing selected. Callers connect their handlers only after this returns,
// so setting the first index here reaches none of them.
QComboBox *SenderPanel::_dropdown(const QStringList &items, int current, const QString &tooltip, const QString &key)
{
    auto *combo = new QComboBox();
    combo->setObjectName(key);
    combo->setToolTip(tooltip);
    // Lists of up to 128 lines of one height: measured by their first line, so a
    // font change does not shape every line again.
    if (auto *list = qobject_cast<QListView *>(combo->view()))
        list->setUniformItemSizes(true);
    combo->addItems(items);
    combo->setCurrentIndex(current);
    return combo;
}

QPushButton *SenderPanel::_sendButton(const QString &tooltip, const QString &key, QCoro::Task<> (SenderPanel::*send)())
{
    auto *button = new QPushButton(l10n(this).senderSend());
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setProperty("buttonStyle", QStringLiteral("filled"));
    if (send) {
        connect(button, &QPushButton::clicked, this, [this, send] { _run((this->*send)()); });
        _sendButtons.append(button);
    }
    return button;
}

// Its icon and icon size come from _restyle, which finds the button by centerButtonProperty.
QPushButton *SenderPanel::_centerButton()
{
    // A centring mark before the "0" tells the button from the readout and the fields beside it.
    auto *button = new QPushButton(QStringLiteral("0"));
    button->setProperty(centerButtonProperty, true);
    return button;
}

QWidget *SenderPanel::_placeholder(QWidget *widget)
{
    // Keeps the room of a control other rows have, so every slider ends at one x.
    QSizePolicy policy = widget->sizePolicy();
    // With this policy the layout keeps the hidden widget's room; _sizeStandIns later fixes its
    // width.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    widget->hide();
    _standIns.append(widget);
    return widget;
}

void SenderPanel::_sizeStandIns()
{
    if (!_content)
        return;
    // The form's own, not one of a form before that waits to be deleted.
    const auto *center = _content->findChild<QPushButton *>(QStringLiteral("sender-pitch-center"));
    for (QWidget *standIn : std::as_const(_standIns)) {
        const QWidget *twin = standIn->property(centerButtonProperty).toBool() ? center
                              : _sendButtons.isEmpty()                        ? nullptr
                                                                              : _sendButtons.first();
        if (twin)
            standIn->setFixedWidth(twin->sizeHint().width());
    }
}

ThemedLabel *SenderPanel::_valueText(const QString &key)
{
    auto *label = new ThemedLabel(QString(), TextStyle::labelLarge);
    label->setObjectName(key);
    // Right-aligned so that the digits of every readout end at the same x; _restyle sets the
    // width.
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _valueTexts.append(label);
    return label;
}

QSlider *SenderPanel::_slider(int minimum, int maximum, int value, const QString &key)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(key);
    // The range is set before the value because setValue clamps to the current range. With the
    // default range of 0 to 99, a pitch of -8192 would become 0.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    return slider;
}

// Rebuilds the items only when the port labels differ from those shown. It then selects the
// target's row, or none when the target is not among the outputs; _target itself stays as it was.
void SenderPanel::_refreshOutputs()
{
    const AppLocalizations &texts = l10n(this);
    QStringList names;
    for (const PortInfo &port : std::as_const(_outputs))
        names.append(portLabel(port, texts));
    QStringList shown;
    for (int i = 0; i < _outputSelect->count(); ++i)
        shown.append(_outputSelect->itemText(i));
    // The blocker lasts to the end of the function, so clear, addItems and setCurrentIndex never
    // reach the handler that sets _target.
    const QSignalBlocker blocker(_outputSelect);
    if (shown != names) {
        _outputSelect->clear();
        _outputSelect->addItems(names);
    }
    int index = -1;
    // With no target the loop never runs, and the index stays -1.
    for (qsizetype i = 0; _target && i < _outputs.size(); ++i) {
        if (_outputs[i].id == _target->id) {
            index = int(i);
            break;
        }
    }
    _outputSelect->setCurrentIndex(index);
}

// Does nothing until a form exists. It then makes every widget match the panel's state, so it is
// safe to call after any change.
void SenderPanel::_refresh()
{
    if (!_content)
        return;
    const AppLocalizations &texts = l10n(this);
    _header->setSummaryText(_target ? QStringLiteral("→ ") + portLabel(*_target, texts) : texts.keyboardNoTarget());
    _refreshOutputs();
    _outputSelect->setVisible(!_outputs.isEmpty());
    _noOutputs->setVisible(_outputs.isEmpty());
    for (QPushButton *button : std::as_const(_sendButtons))
        button->setEnabled(_target.has_value());
    if (_sourceSwitch) {
        // The switch reads its state from the controller each time instead of keeping a copy.
        const bool active = _services.virtualSource.isActive();
        _sourceSwitch->setChecked(active);
        _sourceDescription->setText(active ? texts.senderPublishActive() : texts.senderPublish());
    }
    _velocityText->setText(senderValueText(_velocity));
    _ccValueText->setText(senderValueText(_controllerValue));
    _pitchText->setText(senderValueText(_pitch, true));
    _sysexErrorText->setText(_sysexError.value_or(QString()));
    _sysexErrorText->setVisible(_sysexError.has_value());
    // A style keyed on a dynamic property picks up the change only after a repolish, so the field
    // is repolished only when its error state flips.
    if (_sysexField->property("error").toBool() != _sysexError.has_value()) {
        _sysexField->setProperty("error", _sysexError.has_value());
        _sysexField->style()->unpolish(_sysexField);
        _sysexField->style()->polish(_sysexField);
    }
}

void SenderPanel::_restyle()
{
    if (!_content)
        return;
    const AppTheme &theme = AppTheme::current();
    for (ThemedLabel *label : std::as_const(_valueTexts)) {
        label->setColorOverride(readable::accentText(theme.palette()));
        label->setFixedWidth(theme.px(valueSlotWidth));
    }
    _sysexErrorText->setColorOverride(readable::errorText(theme.palette()));
    QFont mono = theme.font(TextStyle::bodyMedium);
    // Monospace keeps the hex pairs in even columns; the style hint covers systems without the
    // named family.
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    _sysexField->setFont(mono);
    // The header lines up with the body's column.
    _headerBar->layout()->setContentsMargins(theme.px(PanelBody::defaultPadding), theme.px(headerTop),
                                             theme.px(PanelBody::defaultPadding), 0);
    // The search covers the whole form, nested lines included.
    for (QWidget *line : _content->findChildren<QWidget *>()) {
        if (line->property(controlLineProperty).toBool())
            line->layout()->setSpacing(theme.px(controlGap));
    }
    for (QPushButton *button : _content->findChildren<QPushButton *>()) {
        if (button->property(centerButtonProperty).toBool()) {
            button->setIcon(Icons::icon(Icon::center, theme.palette().textSecondary));
            button->setIconSize(QSize(theme.px(16), theme.px(16)));
        }
    }
    for (QWidget *row : std::as_const(_paddedRows))
        row->layout()->setContentsMargins(theme.px(rowPaddingH), theme.px(rowPaddingV), theme.px(rowPaddingH),
                                          theme.px(rowPaddingV));
    // This waits until control returns to the event loop, so that _sizeStandIns measures the
    // buttons with their new fonts and icons.
    QTimer::singleShot(0, this, &SenderPanel::_sizeStandIns);
    for (QComboBox *combo : findChildren<QComboBox *>()) {
        // Each list's row height comes from its first item. A list with no items, such as the
        // outputs list, falls back to the font height plus 12 scaled pixels.
        const int row = std::max(1, combo->view()->sizeHintForRow(0) > 0 ? combo->view()->sizeHintForRow(0)
                                                                          : combo->fontMetrics().height() + theme.px(12));
        // The visible item count fills the scaled maximum height. For example, at scale 1 with
        // 24-pixel rows, (360 - 16) / 24 gives 14 items, and never fewer than 1.
        combo->setMaxVisibleItems(std::max(1, (theme.px(dropdownMaxHeight) - theme.px(16)) / row));
    }
}
