#include "theme_fixture.h"

#include "theme/contrast.h"
#include "theme/count_badge.h"
#include "theme/empty_hint.h"
#include "theme/hover_row.h"
#include "theme/icons.h"
#include "theme/icon_view.h"
#include "theme/segmented_button.h"
#include "theme/snack_bar.h"
#include "theme/status_pill.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"
#include "theme/tool_tip_delay.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
using SmallComponentsTest = ThemedTest;

struct PillCase {
    bool dark;
    bool active;
};

class StatusPillTest : public ThemedTest, public testing::WithParamInterface<PillCase> {};
} // namespace

TEST_P(StatusPillTest, ColoursFollowTheState)
{
    const PillCase &c = GetParam();
    (c.dark ? AppTheme::dark() : AppTheme::light()).apply();
    const Palette &p = AppTheme::current().palette();
    StatusPill pill(QStringLiteral("Connected"), c.active);
    const QColor state = c.active ? p.success : p.textMuted;
    EXPECT_EQ(pill.dotColor(), state);
    EXPECT_EQ(pill.labelColor(), c.active ? readable::successText(p) : p.textSecondary);
    EXPECT_EQ(pill.fillColor().rgb(), state.rgb());
    EXPECT_NEAR(pill.fillColor().alphaF(), c.active ? 0.14 : 0.10, 0.005);
    EXPECT_NEAR(pill.outlineColor().alphaF(), 0.28, 0.005);
}

INSTANTIATE_TEST_SUITE_P(States, StatusPillTest,
                         testing::Values(PillCase{false, true}, PillCase{false, false}, PillCase{true, true},
                                         PillCase{true, false}));

TEST_F(SmallComponentsTest, CountBadgeShowsTheCountAndGrowsWithIt)
{
    CountBadge badge(7);
    EXPECT_EQ(badge.text(), QStringLiteral("7"));
    const int narrow = badge.width();
    badge.setCount(12345);
    EXPECT_EQ(badge.text(), QStringLiteral("12345"));
    EXPECT_GT(badge.width(), narrow);
}

TEST_F(SmallComponentsTest, EmptyHintIsMuted)
{
    EmptyHint hint(QStringLiteral("No routes yet"), Icon::routing);
    EXPECT_EQ(hint.label()->textColor(), Palette::light().textMuted);
    EXPECT_EQ(hint.iconView()->color(), Palette::light().textMuted);
    EXPECT_EQ(hint.iconView()->size(), QSize(16, 16));
    AppTheme::dark().apply();
    EXPECT_EQ(hint.label()->textColor(), Palette::dark().textMuted);
}

namespace {
// A row: a label on the left, empty space, a button on the right.
struct RowFixture {
    QWidget window;
    QWidget *content = new QWidget;
    ThemedLabel *label = new ThemedLabel(QStringLiteral("USB MIDI Interface"), TextStyle::bodyMedium);
    QPushButton *button = new QPushButton(QStringLiteral("Connect"));
    HoverRow *row;
    int taps = 0;
    int buttonClicks = 0;

    RowFixture()
    {
        auto *layout = new QHBoxLayout(content);
        layout->addWidget(label);
        layout->addStretch(1);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
        row = new HoverRow(content, [this] { ++taps; }, &window);
        row->resize(600, 44);
        window.resize(600, 44);
        window.show();
    }
};
} // namespace

TEST_F(SmallComponentsTest, HoverRowTapsAnywhereButOnItsControls)
{
    RowFixture f;
    const QPoint onLabel = f.label->mapTo(f.row, f.label->rect().center());
    const QPoint empty(f.row->width() / 2, f.row->height() / 2);
    const QPoint edge(1, 1);
    // The click goes to whatever widget is under the pointer, as a real one would.
    for (const QPoint &at : {onLabel, empty, edge}) {
        QWidget *target = f.row->childAt(at) ? f.row->childAt(at) : f.row;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(f.row, at));
    }
    EXPECT_EQ(f.taps, 3);

    QTest::mouseClick(f.button, Qt::LeftButton);
    EXPECT_EQ(f.buttonClicks, 1);
    EXPECT_EQ(f.taps, 3);

    QTest::mouseClick(f.row, Qt::RightButton, {}, empty);
    EXPECT_EQ(f.taps, 3);
    EXPECT_EQ(f.row->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(SmallComponentsTest, HoverRowPressThenReleaseOutsideIsNoTap)
{
    RowFixture f;
    QTest::mousePress(f.row, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseRelease(f.row, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(f.taps, 0);
}

TEST_F(SmallComponentsTest, HoverRowHeadsForTheHoverFillAndBack)
{
    RowFixture f;
    EXPECT_FALSE(f.row->isHovered());
    EXPECT_EQ(f.row->background().alpha(), 0);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(f.row, &enter);
    EXPECT_TRUE(f.row->isHovered());
    EXPECT_EQ(f.row->targetBackground(), Palette::light().surfaceHover);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(f.row, &leave);
    EXPECT_FALSE(f.row->isHovered());
    EXPECT_EQ(f.row->targetBackground().alpha(), 0);
}

TEST_F(SmallComponentsTest, ToggleSwitchFlipsOnClickWithTheThemeColours)
{
    ToggleSwitch toggle;
    toggle.show();
    const Palette &p = Palette::light();
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggle.trackColor(), p.surfaceHover);
    EXPECT_EQ(toggle.thumbColor(), readable::controlOutline(p));

    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.trackColor(), p.accent);
    EXPECT_EQ(toggle.thumbColor(), QColor(Qt::white));

    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
}

TEST_F(SmallComponentsTest, SegmentedButtonSelectsOneSegment)
{
    SegmentedButton segments;
    segments.addSegment(QStringLiteral("System"), QStringLiteral("theme-system"));
    segments.addSegment(QStringLiteral("Light"), QStringLiteral("theme-light"));
    segments.addSegment(QStringLiteral("Dark"), QStringLiteral("theme-dark"));
    segments.show();
    QSignalSpy chosen(&segments, &SegmentedButton::currentIndexChanged);

    EXPECT_EQ(segments.currentIndex(), 0);
    EXPECT_EQ(segments.segment(0)->property("segment").toString(), QStringLiteral("first"));
    EXPECT_EQ(segments.segment(1)->property("segment").toString(), QStringLiteral("middle"));
    EXPECT_EQ(segments.segment(2)->property("segment").toString(), QStringLiteral("last"));

    QTest::mouseClick(segments.findChild<QPushButton *>(QStringLiteral("theme-dark")), Qt::LeftButton);
    EXPECT_EQ(segments.currentIndex(), 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(segments.segment(0)->isChecked());

    segments.setCurrentIndex(1);
    EXPECT_EQ(segments.currentIndex(), 1);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(SmallComponentsTest, ChosenSegmentStandsApartAndIconsKeepClearOfLabels)
{
    for (const bool dark : {false, true}) {
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE((dark ? "dark at " : "light at ") + std::to_string(scale));
            (dark ? AppTheme::dark() : AppTheme::light()).withScale(scale).apply();
            const Palette &palette = AppTheme::current().palette();
            QWidget page;
            page.setAutoFillBackground(true);
            auto *segments = new SegmentedButton(&page);
            for (const QString &label : {QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")}) {
                QPushButton *segment = segments->addSegment(label);
                segment->setIcon(Icons::icon(Icon::settings, palette.textSecondary, QColor(), palette.onAccent));
                segment->setIconSize(QSize(AppTheme::current().px(16), AppTheme::current().px(16)));
            }
            segments->adjustSize();
            page.resize(segments->size() + QSize(8, 8));
            segments->move(4, 4);
            page.show();
            const QImage picture = page.grab().toImage();
            const auto inside = [&](int index) {
                const QRect r = segments->segment(index)->geometry().translated(segments->pos());
                return QPoint(r.left() + AppTheme::current().px(4), r.center().y());
            };
            const QColor chosen = picture.pixelColor(inside(0));
            const QColor other = picture.pixelColor(inside(1));
            EXPECT_GE(contrast::ratio(chosen, other), contrast::control) << chosen.name().toStdString() << " beside "
                                                                         << other.name().toStdString();

            // Along the middle line of each segment: the icon's ink, then
            // blank columns, then the label's ink.
            const int least = AppTheme::current().px(6);
            for (int index = 0; index < segments->count(); ++index) {
                const QRect r = segments->segment(index)->geometry().translated(segments->pos()).adjusted(2, 0, -2, 0);
                const QColor fill = picture.pixelColor(inside(index));
                QList<bool> ink;
                for (int x = r.left(); x <= r.right(); ++x) {
                    bool any = false;
                    for (int y = r.top() + r.height() / 4; y < r.bottom() - r.height() / 4; ++y)
                        any = any || contrast::ratio(picture.pixelColor(x, y), fill) > 1.5;
                    ink.append(any);
                }
                const qsizetype iconStart = ink.indexOf(true);
                ASSERT_GE(iconStart, 0);
                qsizetype iconEnd = iconStart;
                while (iconEnd < ink.size() && ink[iconEnd])
                    ++iconEnd;
                qsizetype labelStart = iconEnd;
                while (labelStart < ink.size() && !ink[labelStart])
                    ++labelStart;
                ASSERT_LT(labelStart, ink.size()) << "a label after the icon";
                EXPECT_GE(labelStart - iconEnd, least) << "segment " << index;
            }
        }
    }
}

TEST_F(SmallComponentsTest, SnackBarFloatsAtTheBottomAndANewOneReplacesIt)
{
    QWidget window;
    window.resize(800, 600);
    auto *inner = new QWidget(&window);
    window.show();

    SnackBar *first = SnackBar::showMessage(inner, QStringLiteral("Copied to the clipboard"));
    EXPECT_EQ(SnackBar::current(&window), first);
    EXPECT_EQ(first->parentWidget(), &window);
    EXPECT_EQ(first->message(), QStringLiteral("Copied to the clipboard"));
    EXPECT_EQ(first->geometry().bottom(), 600 - 16 - 1);
    EXPECT_EQ(first->geometry().center().x(), window.rect().center().x());

    int undone = 0;
    SnackBar *second = SnackBar::showMessage(&window, QStringLiteral("Route removed"), SnackBar::defaultDurationMs,
                                             {QStringLiteral("Undo"), [&undone] { ++undone; }});
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(SnackBar::current(&window), second);
    ASSERT_NE(second->actionButton(), nullptr);
    QTest::mouseClick(second->actionButton(), Qt::LeftButton);
    EXPECT_EQ(undone, 1);
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(SnackBar::current(&window), nullptr);
}

TEST_F(SmallComponentsTest, ToolTipDelayHoldsBackTooltipsUntilItsOwnDelay)
{
    QWidget row;
    row.setToolTip(QStringLiteral("USB MIDI Interface · hw:1,0,0"));
    row.resize(300, 40);
    row.show();
    ToolTipDelay *delay = ToolTipDelay::install(&row, 600);

    QHelpEvent tip(QEvent::ToolTip, QPoint(10, 10), row.mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(QCoreApplication::sendEvent(&row, &tip));
    EXPECT_TRUE(tip.isAccepted());
    EXPECT_TRUE(delay->isPending());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(delay->isPending());

    // A delay the application's own already covers changes nothing.
    QWidget quick;
    quick.setToolTip(QStringLiteral("Refresh"));
    ToolTipDelay *none = ToolTipDelay::install(&quick, 300);
    QHelpEvent quickTip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QCoreApplication::sendEvent(&quick, &quickTip);
    EXPECT_FALSE(none->isPending());
}
