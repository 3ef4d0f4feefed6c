/*
 * Checks how PanelBody, FormRow and FormGroup lay out their children. PanelBody keeps its content
 * in a column placed at the padding offset and capped at 760 logical pixels, and it scrolls when
 * the content is taller than the view. FormRow puts the control beside the label or stacks it
 * underneath, switching at a width of 460 at scale 1.0 and 920 at scale 2.0, so the threshold is
 * in logical pixels. FormGroup draws a heading only when it has a title or a badge, and puts a
 * one-pixel divider between each pair of rows.
 */
#include "theme_fixture.h"

#include "theme/count_badge.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/panel_body.h"
#include "theme/themed_label.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
using PanelBodyTest = ThemedTest;
using FormGroupTest = ThemedTest;

struct BodyCase {
    double scale;
    int width;
};

class PanelBodyWidthTest : public ThemedTest, public testing::WithParamInterface<BodyCase> {};
} // namespace

TEST_P(PanelBodyWidthTest, ColumnIsTopLeftAndAtMost760LogicalPixels)
{
    AppTheme::light().withScale(GetParam().scale).apply();
    const AppTheme &theme = AppTheme::current();
    PanelBody body;
    auto *child = new QLineEdit;
    body.addWidget(child);
    body.resize(GetParam().width, 600);
    body.show();

    const int padding = theme.px(PanelBody::defaultPadding);
    // The column takes the smaller of the scaled cap and the viewport width less the padding on
    // both sides: at 1.0 and 500 wide the available width wins, and at 1.0 and 1400 the 760 cap
    // wins.
    const int expected = std::min(theme.px(760), body.viewport()->width() - 2 * padding);
    EXPECT_EQ(body.column()->width(), expected);
    EXPECT_EQ(body.column()->x(), padding);
    EXPECT_EQ(body.column()->y(), padding);
    // The child is stretched to the full column width.
    EXPECT_EQ(child->width(), expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, PanelBodyWidthTest,
                         testing::Values(BodyCase{1.0, 500}, BodyCase{1.0, 792}, BodyCase{1.0, 1400},
                                         BodyCase{1.5, 1400}, BodyCase{1.5, 2400}));

TEST_F(PanelBodyTest, ScrollsWhenTheChildrenAreTaller)
{
    PanelBody body;
    for (int i = 0; i < 30; ++i)
        body.addWidget(new FormRow(QStringLiteral("Row %1").arg(i), new QPushButton(QStringLiteral("Go"))));
    body.resize(600, 300);
    body.show();
    EXPECT_GT(body.verticalScrollBar()->maximum(), 0);
}

namespace {
struct RowCase {
    const char *name;
    int width;
    // nullopt leaves the label at its natural width; a value fixes the width of the label column.
    std::optional<double> labelWidth;
    bool stacked;
};

class FormRowTest : public ThemedTest, public testing::WithParamInterface<RowCase> {};

std::string rowCaseName(const testing::TestParamInfo<RowCase> &info)
{
    return info.param.name;
}
} // namespace

TEST_P(FormRowTest, PlacesTheControlBesideOrUnderTheLabel)
{
    const RowCase &c = GetParam();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *control = new QPushButton(QStringLiteral("Choose…"));
    auto *row = new FormRow(QStringLiteral("Output port"), control, QStringLiteral("Where notes are sent"),
                            c.labelWidth);
    layout->addWidget(row);
    layout->addStretch(1);
    window.resize(c.width, 400);
    window.show();

    const QRect label = row->labelColumn()->geometry();
    const QRect ctl = control->geometry();
    // The row's expected horizontal padding in pixels; the 12-pixel gap beside the label and the
    // 6-pixel gap below it are checked inline.
    const int padH = 14;
    EXPECT_EQ(row->isStacked(), c.stacked);
    EXPECT_GE(row->height(), 44);
    EXPECT_EQ(label.x(), padH);
    if (c.stacked) {
        EXPECT_GE(ctl.top(), label.bottom() + 6);
        EXPECT_EQ(ctl.x(), padH);
        // When stacked, the label spans the full inner width, and the control does too only with a
        // fixed label width; otherwise it keeps its size hint.
        EXPECT_EQ(label.width(), c.width - 2 * padH);
        if (c.labelWidth) {
            EXPECT_EQ(ctl.width(), c.width - 2 * padH);
        } else {
            EXPECT_EQ(ctl.width(), control->sizeHint().width());
        }
    } else {
        EXPECT_LT(ctl.top(), label.bottom());
        // label.right() + 1 is the first pixel after the label, so the control starts 12 pixels
        // beyond it and ends padH from the right edge.
        EXPECT_EQ(ctl.x(), label.right() + 1 + 12);
        EXPECT_EQ(ctl.right(), c.width - padH - 1);
        if (c.labelWidth) {
            EXPECT_EQ(label.width(), *c.labelWidth);
        } else {
            EXPECT_EQ(ctl.width(), control->sizeHint().width());
        }
    }
}

// 460 stays side by side and 459 stacks, both with and without a fixed label width, so the
// threshold does not depend on labelWidth.
INSTANTIATE_TEST_SUITE_P(Widths, FormRowTest,
                         testing::Values(RowCase{"unboundedWide", 700, std::nullopt, false},
                                         RowCase{"unboundedAtThreshold", 460, std::nullopt, false},
                                         RowCase{"unboundedJustBelow", 459, std::nullopt, true},
                                         RowCase{"unboundedNarrow", 300, std::nullopt, true},
                                         RowCase{"fixedWide", 700, 180.0, false},
                                         RowCase{"fixedAtThreshold", 460, 180.0, false},
                                         RowCase{"fixedJustBelow", 459, 180.0, true},
                                         RowCase{"fixedNarrow", 300, 180.0, true}),
                         rowCaseName);

TEST_F(FormGroupTest, StackingMakesTheRowTallerInsideItsGroup)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *group = new FormGroup(QStringLiteral("Output"));
    auto *row = new FormRow(QStringLiteral("Port"), new QLineEdit, QString(), 160.0);
    group->addRow(row);
    layout->addWidget(group);
    layout->addStretch(1);
    window.resize(700, 400);
    window.show();
    const int wideHeight = row->height();

    window.resize(400, 400);
    // activate runs the layout at once, so the row's height reflects the new width without waiting
    // for queued events.
    layout->activate();
    EXPECT_TRUE(row->isStacked());
    EXPECT_GT(row->height(), wideHeight);
    // The group must grow to fit the taller row rather than clip it.
    EXPECT_GE(group->height(), row->height());
}

TEST_F(FormGroupTest, HeadingOnlyWithTitleOrBadgeAndDividersBetweenRows)
{
    FormGroup plain;
    EXPECT_FALSE(plain.hasHeading());

    auto *badge = new CountBadge(3);
    FormGroup titled(QStringLiteral("Routes"), badge);
    EXPECT_TRUE(titled.hasHeading());
    EXPECT_EQ(titled.badge(), badge);
    ASSERT_NE(titled.titleLabel(), nullptr);
    EXPECT_EQ(titled.titleLabel()->textColor(), Palette::light().textSecondary);
    EXPECT_EQ(titled.titleLabel()->font().weight(), QFont::DemiBold);

    // A badge alone still gives a heading, but no title label is created, so titleLabel stays
    // null.
    FormGroup badgeOnly(QString(), new CountBadge(1));
    EXPECT_TRUE(badgeOnly.hasHeading());
    EXPECT_EQ(badgeOnly.titleLabel(), nullptr);

    for (int i = 0; i < 3; ++i)
        titled.addRow(new FormRow(QStringLiteral("Row"), new QPushButton));
    // Three rows and the two dividers between them.
    const auto children = titled.box()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    int dividers = 0;
    for (QWidget *child : children) {
        // A divider is any direct child of the box that is not a row and is at most one pixel
        // tall; three rows give two dividers, with none before the first row or after the last.
        if (!titled.rows().contains(child) && child->maximumHeight() == 1)
            ++dividers;
    }
    EXPECT_EQ(dividers, 2);
}

TEST_F(FormGroupTest, StackingWidthIsInLogicalPixels)
{
    AppTheme::light().withScale(2.0).apply();
    QWidget window;
    auto *row = new FormRow(QStringLiteral("Port"), new QLineEdit, QString(), std::nullopt, &window);
    window.show();
    struct Case {
        int width;
        bool stacked;
    };
    // At scale 2.0 the threshold doubles to 920: 918 stacks and 920 does not. The minimum height
    // doubles from 44 to 88.
    for (const Case c : {Case{918, true}, Case{920, false}, Case{1400, false}}) {
        // heightForWidth gives the height the row needs at that width, so the resize exercises
        // both the stacked and the side-by-side heights.
        row->resize(c.width, row->heightForWidth(c.width));
        EXPECT_EQ(row->isStacked(), c.stacked) << c.width;
        EXPECT_GE(row->height(), 88) << c.width;
    }
}
