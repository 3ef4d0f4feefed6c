// Renders the components in both themes to PNG files in the build tree, for a
// look by eye after changes to the theme. The checks only make sure the
// pictures were made from the theme's colours.
#include "theme_fixture.h"

#include "theme/count_badge.h"
#include "theme/empty_hint.h"
#include "theme/event_colors.h"
#include "theme/event_dot.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/header_action.h"
#include "theme/hover_row.h"
#include "theme/panel_header.h"
#include "theme/segmented_button.h"
#include "theme/snack_bar.h"
#include "theme/status_pill.h"
#include "theme/style_properties.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QTest>
#include <QGridLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Parameterised by UI scale; each scale renders every picture in both the light and the dark
// theme.
class GalleryTest : public ThemedTest, public testing::WithParamInterface<double> {};

PanelHeader *makeHeader(const QString &title)
{
    auto *header = new PanelHeader(title, QStringLiteral("Every incoming message, decoded"));
    header->setSummaryText(QStringLiteral("1,284 events · 3 inputs · 120.0 BPM"));
    // The compact width is in logical pixels, so the full-width Monitor header shows labelled
    // actions, while the Sender copy, fixed at 400 logical pixels below, shows its compact form.
    header->setCompactWidth(520);
    header->addAction(new HeaderAction({.icon = Icon::pause, .label = QStringLiteral("Pause"), .onPressed = [] {},
                                        .tooltip = QStringLiteral("Pause recording"), .key = QStringLiteral("pause")}));
    header->addAction(new HeaderAction({.icon = Icon::save, .label = QStringLiteral("Save log"), .onPressed = [] {},
                                        .key = QStringLiteral("save"), .style = HeaderActionStyle::filled}));
    header->addAction(new HeaderAction({.icon = Icon::clear, .label = QStringLiteral("Clear"), .onPressed = [] {},
                                        .key = QStringLiteral("clear"), .style = HeaderActionStyle::danger}));
    // Export has no onPressed, which leaves it disabled, so the picture also shows the disabled
    // look.
    header->addAction(new HeaderAction({.icon = Icon::exportFile, .label = QStringLiteral("Export")}));
    return header;
}

// Builds one port row: a dot in the channel's colour, the name, a status pill and the caller's
// control. The content is wrapped in a HoverRow so the hover fill can be shown.
QWidget *portRow(const QString &name, int channel, bool active, QWidget *control)
{
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(new EventDot(EventColors::channel(channel)));
    layout->addWidget(new ThemedLabel(name, TextStyle::bodyMedium));
    layout->addStretch(1);
    layout->addWidget(new StatusPill(active ? QStringLiteral("Connected") : QStringLiteral("Idle"), active));
    layout->addWidget(control);
    return new HoverRow(content, [] {});
}

QWidget *eventLegend()
{
    auto *legend = new QWidget;
    auto *grid = new QGridLayout(legend);
    grid->setContentsMargins(14, 10, 14, 10);
    // Ten kinds are laid out five per row: index i goes to row i/5 and column i%5, so sysex at
    // index 7 lands in row 1, column 2.
    const char *kinds[] = {"note_on", "note_off", "control_change", "program_change", "pitch_bend",
                           "channel_pressure", "clock", "sysex", "song_position", "active_sensing"};
    int i = 0;
    for (const char *kind : kinds) {
        auto *cell = new QWidget;
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new EventDot(EventColors::of(QString::fromLatin1(kind))));
        auto *label = new ThemedLabel(QString::fromLatin1(kind), TextLook{.size = 13, .weight = 600});
        // The label is drawn in the kind's own colour as well, which shows whether each colour
        // stays readable as text on the surface.
        label->setColorOverride(EventColors::of(QString::fromLatin1(kind)));
        row->addWidget(label, 1);
        grid->addWidget(cell, i / 5, i % 5);
        ++i;
    }
    for (int channel = 1; channel <= 16; ++channel) {
        auto *cell = new QWidget;
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new EventDot(EventColors::channel(channel)));
        row->addWidget(new ThemedLabel(QString::number(channel), TextStyle::bodySmall), 1);
        // Channels fill grid rows 2 and 3, under the two rows of kinds, eight per row: channel 9
        // gives (9-1)/8 = 1, so it goes to row 3, column 0.
        grid->addWidget(cell, 2 + (channel - 1) / 8, (channel - 1) % 8);
    }
    return legend;
}

QWidget *controlsRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(new QPushButton(QStringLiteral("Outlined")));
    auto *filled = new QPushButton(QStringLiteral("Send"));
    // The four push buttons show the button looks side by side: unstyled, filled, text and
    // disabled.
    filled->setProperty(StyleProperty::buttonStyle, QStringLiteral("filled"));
    layout->addWidget(filled);
    auto *text = new QPushButton(QStringLiteral("Cancel"));
    text->setProperty(StyleProperty::buttonStyle, QStringLiteral("text"));
    layout->addWidget(text);
    auto *disabled = new QPushButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    auto *check = new QCheckBox(QStringLiteral("Hex"));
    check->setChecked(true);
    layout->addWidget(check);
    layout->addWidget(new QCheckBox(QStringLiteral("Seq")));
    auto *radio = new QRadioButton(QStringLiteral("C3"));
    radio->setChecked(true);
    layout->addWidget(radio);
    auto *progress = new QProgressBar;
    progress->setValue(60);
    progress->setTextVisible(false);
    layout->addWidget(progress, 1);
    return row;
}

QWidget *buildRail()
{
    // The palette is read once while the rail is built and its colours are baked into the icons,
    // so the rail has to be rebuilt after a theme change.
    const Palette &p = AppTheme::current().palette();
    auto *rail = new QWidget;
    rail->setProperty(StyleProperty::navigationRail, true);
    // Without WA_StyledBackground, a stylesheet does not paint the background of a plain QWidget.
    rail->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(rail);
    layout->setContentsMargins(6, 8, 6, 8);
    const std::pair<Icon, const char *> destinations[] = {
        {Icon::devices, "Devices"}, {Icon::monitor, "Monitor"}, {Icon::send, "Sender"}, {Icon::routing, "Routing"}};
    for (const auto &[icon, label] : destinations) {
        auto *button = new QToolButton;
        button->setProperty(StyleProperty::railItem, true);
        button->setCheckable(true);
        // Only Monitor is checked, so the picture shows one selected item beside three unselected
        // ones.
        button->setChecked(icon == Icon::monitor);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(Icons::icon(icon, p.textSecondary, QColor(), p.text));
        // The icon size goes through px, so it follows the UI scale rather than staying at 20
        // device pixels.
        button->setIconSize(QSize(AppTheme::current().px(20), AppTheme::current().px(20)));
        button->setText(QString::fromLatin1(label));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return rail;
}

QWidget *buildGallery()
{
    auto *gallery = new QWidget;
    // The whole widget is filled with its palette background, so areas no child covers, such as
    // the corner the test samples, show the window colour.
    gallery->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(gallery);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(makeHeader(QStringLiteral("Monitor")));
    auto *compact = makeHeader(QStringLiteral("Sender"));
    // The second header is held at 400 logical pixels, under its compact width of 520, so it
    // renders icon-only actions.
    compact->setFixedWidth(AppTheme::current().px(400));
    layout->addWidget(compact);

    auto *tabs = new QTabBar;
    for (const char *tab : {"General", "Monitor", "Support", "About"})
        tabs->addTab(QString::fromLatin1(tab));
    layout->addWidget(tabs);

    auto *appearance = new FormGroup(QStringLiteral("APPEARANCE"));
    auto *theme = new SegmentedButton;
    theme->addSegment(QStringLiteral("System"));
    theme->addSegment(QStringLiteral("Light"));
    theme->addSegment(QStringLiteral("Dark"));
    // Index 2 selects the third segment, Dark.
    theme->setCurrentIndex(2);
    appearance->addRow(new FormRow(QStringLiteral("Theme"), theme));
    auto *scale = new QSlider(Qt::Horizontal);
    scale->setRange(80, 200);
    scale->setValue(125);
    scale->setMinimumWidth(200);
    appearance->addRow(new FormRow(QStringLiteral("UI scale"), scale, QStringLiteral("Makes every text and control larger")));
    auto *hex = new ToggleSwitch;
    hex->setChecked(true);
    appearance->addRow(new FormRow(QStringLiteral("Show hex bytes"), hex, QStringLiteral("Raw bytes beside the description")));
    appearance->addRow(new FormRow(QStringLiteral("Compact rows"), new ToggleSwitch));
    auto *name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("Tonoscope"));
    // The last three rows pass a fixed label width of 180, so their labels line up in one column.
    appearance->addRow(new FormRow(QStringLiteral("Virtual port name"), name, QString(), 180.0));
    auto *output = new QComboBox;
    output->addItems({QStringLiteral("USB MIDI Interface 1"), QStringLiteral("Tonoscope Loopback")});
    appearance->addRow(new FormRow(QStringLiteral("Output"), output, QString(), 180.0));
    auto *channel = new QSpinBox;
    channel->setRange(1, 16);
    channel->setValue(10);
    auto *bad = new QLineEdit(QStringLiteral("F0 7E 7F"));
    // The error property gives the SysEx field its error look, to match the row's hint.
    bad->setProperty(StyleProperty::error, true);
    auto *fields = new QWidget;
    auto *fieldsLayout = new QHBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addWidget(channel);
    fieldsLayout->addWidget(bad, 1);
    appearance->addRow(new FormRow(QStringLiteral("Channel and SysEx"), fields, QStringLiteral("A field in error"), 180.0));
    layout->addWidget(appearance);

    auto *inputs = new FormGroup(QStringLiteral("INPUTS"), new CountBadge(3));
    auto *on = new ToggleSwitch;
    on->setChecked(true);
    inputs->addRow(portRow(QStringLiteral("USB MIDI Interface 1"), 1, true, on));
    inputs->addRow(portRow(QStringLiteral("Digital Piano"), 2, false, new ToggleSwitch));
    inputs->addRow(new EmptyHint(QStringLiteral("No virtual inputs yet — create a loopback pair to add one."), Icon::cable));
    layout->addWidget(inputs);

    auto *colours = new FormGroup(QStringLiteral("EVENT COLOURS"));
    colours->addRow(eventLegend());
    colours->addRow(controlsRow());
    layout->addWidget(colours);
    layout->addStretch(1);
    return gallery;
}
} // namespace

TEST_P(GalleryTest, RendersBothThemes)
{
    // mkpath(".") creates the output directory with any missing parents; the test stops if that
    // fails.
    const QDir dir(QStringLiteral(TONOSCOPE_GALLERY_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    const double scale = GetParam();
    for (const bool dark : {false, true}) {
        (dark ? AppTheme::dark() : AppTheme::light()).withScale(scale).apply();
        // The gallery is built after the theme is applied, because parts such as the rail read the
        // palette when they are created. The unique_ptr destroys it at the end of each pass.
        std::unique_ptr<QWidget> gallery(buildGallery());
        // The width is 780 logical pixels scaled; the height comes from the size hint, so no
        // content is cut off.
        gallery->resize(AppTheme::current().px(780), gallery->sizeHint().height());
        gallery->show();
        // One row under the pointer, to see the hover fill; the wait only lets
        // the fade finish before the picture is taken.
        if (auto *row = gallery->findChild<HoverRow *>()) {
            // The local, scene and global positions are all (4,4), a point inside the first row
            // found.
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
            QCoreApplication::sendEvent(row, &enter);
            QTest::qWait(HoverRow::hoverAnimationMs + 100);
        }
        // The snack bar is shown over the gallery before the grab, so it appears in the picture.
        SnackBar::showMessage(gallery.get(), QStringLiteral("Copied to the clipboard"), 0,
                              {QStringLiteral("Undo"), [] {}});
        const QImage image = gallery->grab().toImage();
        // QString::arg on a double drops a trailing .0, so scale 1.0 gives components-light-1x.png
        // and scale 1.5 gives components-light-1.5x.png.
        const QString file = dir.filePath(QStringLiteral("components-%1-%2x.png")
                                              .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                              .arg(scale));
        ASSERT_TRUE(image.save(file)) << file.toStdString();
        // The pixel near the bottom-left corner lies in the stretch below the last group, where
        // only the gallery's own fill shows.
        EXPECT_EQ(image.pixelColor(2, image.height() - 2), AppTheme::current().palette().background);

        std::unique_ptr<QWidget> rail(buildRail());
        // The rail keeps its natural width and a height of 320 logical pixels.
        rail->resize(rail->sizeHint().width(), AppTheme::current().px(320));
        rail->show();
        const QString railFile = dir.filePath(QStringLiteral("rail-%1-%2x.png")
                                                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                  .arg(scale));
        ASSERT_TRUE(rail->grab().save(railFile)) << railFile.toStdString();

        QMenu menu;
        menu.addAction(QStringLiteral("Copy"));
        menu.addAction(QStringLiteral("Copy hex"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Save SysEx…"))->setEnabled(false);
        // Making the first action active draws it highlighted, as if the pointer were over it.
        menu.setActiveAction(menu.actions().first());
        // Polishing applies the style before sizeHint is read, so the menu is sized with styled
        // metrics.
        menu.ensurePolished();
        menu.resize(menu.sizeHint());
        const QString menuFile = dir.filePath(QStringLiteral("menu-%1-%2x.png")
                                                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                  .arg(scale));
        ASSERT_TRUE(menu.grab().save(menuFile)) << menuFile.toStdString();
    }
}

// Two scales times two themes give four pictures each of the components, the rail and the menu.
INSTANTIATE_TEST_SUITE_P(Scales, GalleryTest, testing::Values(1.0, 1.5));
