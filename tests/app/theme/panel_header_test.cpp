/*
 * Checks PanelHeader's layout at different widths and the HeaderAction buttons it holds. The
 * shared Fixture builds a header with a compact width of 520 and one action of each style, and
 * looks each action up by its key, which becomes the action's object name. Below 520 logical
 * pixels the header and all its actions turn compact, with icon-only actions 30 pixels square, and
 * the summary hides below 420. At scale 2.0 both thresholds double. The HeaderAction tests cover
 * the colours of each style, enabling only when there is a handler, replacing every option at once
 * with setOptions, and cutting a narrow label.
 */
#include "theme_fixture.h"

#include "theme/contrast.h"
#include "theme/header_action.h"
#include "theme/panel_header.h"
#include "theme/themed_label.h"

#include <QTest>

namespace {
using HeaderActionTest = ThemedTest;

struct HeaderCase {
    double scale;
    int width; // pixels on screen
    bool summaryShown;
    bool compact;
};

class PanelHeaderWidthTest : public ThemedTest, public testing::WithParamInterface<HeaderCase> {};

// A header with a compact width of 520 and one action of each style.
struct Fixture {
    QWidget window;
    // window is declared first, so it exists before the header is parented to it, and it deletes
    // the header when the Fixture goes away.
    PanelHeader *header = new PanelHeader(QStringLiteral("Devices"), QStringLiteral("Ports and connections"), &window);
    int presses = 0;

    Fixture()
    {
        header->setSummaryText(QStringLiteral("3 inputs · 2 outputs"));
        header->setCompactWidth(520);
        // Only the refresh handler counts presses; it captures this, so the count lives as long as
        // the Fixture.
        header->addAction(new HeaderAction({.icon = Icon::refresh, .label = QStringLiteral("Refresh"),
                                            .onPressed = [this] { ++presses; }, .tooltip = QStringLiteral("Reload ports"),
                                            .key = QStringLiteral("refresh-ports")}));
        header->addAction(new HeaderAction({.icon = Icon::add, .label = QStringLiteral("Add"),
                                            .onPressed = [] {}, .key = QStringLiteral("add"),
                                            .style = HeaderActionStyle::filled}));
        header->addAction(new HeaderAction({.icon = Icon::remove, .label = QStringLiteral("Remove all"),
                                            .onPressed = [] {}, .tooltip = QStringLiteral("Remove every route"),
                                            .key = QStringLiteral("remove-all"), .style = HeaderActionStyle::danger}));
        window.resize(1000, 40);
        window.show();
        // At 900 pixels, at or above the 520 compact width, the header starts out in its wide
        // form.
        header->resize(900, header->height());
    }
    // Each action's key becomes its object name, so findChild finds an action by its key.
    HeaderAction *action(const char *key) { return window.findChild<HeaderAction *>(QString::fromLatin1(key)); }
};
} // namespace

TEST_P(PanelHeaderWidthTest, SummaryAndCompactFormFollowTheLogicalWidth)
{
    const HeaderCase &c = GetParam();
    // The scale is applied before the Fixture is built, so the header is created at that scale.
    AppTheme::light().withScale(c.scale).apply();
    Fixture f;
    f.header->resize(c.width, f.header->height());

    EXPECT_EQ(f.header->isSummaryShown(), c.summaryShown);
    EXPECT_EQ(f.header->isCompact(), c.compact);
    for (HeaderAction *action : f.header->actions()) {
        EXPECT_EQ(action->isCompact(), c.compact);
        if (c.compact) {
            EXPECT_EQ(action->size(), QSize(AppTheme::current().px(30), AppTheme::current().px(30)));
        }
    }
}

// At 2.0, 838 hides the summary while 840 (2 × 420) shows it, and 1040 (2 × 520) leaves the
// compact form.
INSTANTIATE_TEST_SUITE_P(Widths, PanelHeaderWidthTest,
                         testing::Values(HeaderCase{1.0, 300, false, true}, HeaderCase{1.0, 419, false, true},
                                         HeaderCase{1.0, 420, true, true}, HeaderCase{1.0, 519, true, true},
                                         HeaderCase{1.0, 520, true, false}, HeaderCase{1.0, 900, true, false},
                                         HeaderCase{2.0, 838, false, true}, HeaderCase{2.0, 840, true, true},
                                         HeaderCase{2.0, 1040, true, false}));

TEST_F(HeaderActionTest, CompactFormIsAnIconButtonWithTheDangerColour)
{
    Fixture f;
    // 400 is below the compact width of 520, so every action turns icon-only.
    f.header->resize(400, f.header->height());
    const Palette &p = Palette::light();
    // In compact form only the danger action keeps a colour of its own, the readable error text;
    // outlined and filled both fall back to textSecondary.
    EXPECT_EQ(f.action("remove-all")->contentColor(), readable::errorText(p));
    EXPECT_EQ(f.action("refresh-ports")->contentColor(), p.textSecondary);
    EXPECT_EQ(f.action("add")->contentColor(), p.textSecondary);
    // The compact form shows no label, yet keeps its tooltip and its handler.
    EXPECT_TRUE(f.action("refresh-ports")->displayedLabel().isEmpty());
    EXPECT_EQ(f.action("remove-all")->toolTip(), QStringLiteral("Remove every route"));

    QTest::mouseClick(f.action("refresh-ports"), Qt::LeftButton);
    EXPECT_EQ(f.presses, 1);
}

TEST_F(HeaderActionTest, WideFormShowsLabelInItsStyle)
{
    Fixture f;
    const Palette &p = Palette::light();
    HeaderAction *outlined = f.action("refresh-ports");
    HeaderAction *filled = f.action("add");
    HeaderAction *danger = f.action("remove-all");
    EXPECT_EQ(outlined->displayedLabel(), QStringLiteral("Refresh"));
    EXPECT_EQ(outlined->toolTip(), QStringLiteral("Reload ports"));
    EXPECT_EQ(outlined->fillColor().alpha(), 0);
    EXPECT_EQ(outlined->contentColor(), p.text);
    EXPECT_EQ(filled->fillColor(), p.accent);
    EXPECT_EQ(filled->contentColor(), p.onAccent);
    EXPECT_EQ(danger->fillColor(), readable::errorFill(p));
    // The danger content is plain white on its error fill, and the wide buttons are 30 pixels tall
    // at this scale.
    EXPECT_EQ(danger->contentColor(), QColor(Qt::white));
    EXPECT_EQ(outlined->height(), 30);

    // The click lands 3 pixels from the right edge, which shows that the whole button takes the
    // press, not only its icon.
    QTest::mouseClick(outlined, Qt::LeftButton, {}, QPoint(outlined->width() - 3, outlined->height() / 2));
    EXPECT_EQ(f.presses, 1);
}

TEST_F(HeaderActionTest, WithoutAHandlerItIsDisabledAndIgnoresClicks)
{
    int presses = 0;
    // Constructed without onPressed, the action starts disabled, and setOnPressed with an empty
    // function disables it again, so clicks are ignored.
    HeaderAction action({.icon = Icon::save, .label = QStringLiteral("Save"), .key = QStringLiteral("save-log")});
    action.resize(action.sizeHint());
    action.show();
    EXPECT_FALSE(action.isEnabled());
    EXPECT_EQ(action.objectName(), QStringLiteral("save-log"));
    QTest::mouseClick(&action, Qt::LeftButton);

    action.setOnPressed([&presses] { ++presses; });
    EXPECT_TRUE(action.isEnabled());
    QTest::mouseClick(&action, Qt::LeftButton);
    EXPECT_EQ(presses, 1);

    action.setOnPressed({});
    EXPECT_FALSE(action.isEnabled());
    QTest::mouseClick(&action, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

TEST_F(HeaderActionTest, SetOptionsTurnsItIntoAnotherCommandWithItsOwnTint)
{
    Fixture f;
    const Palette &p = Palette::light();
    HeaderAction *toggle = f.action("refresh-ports");
    // The width is taken before the swap, so the growth from the longer, bolder label can be
    // measured.
    const int plainWidth = toggle->sizeHint().width();
    int resumed = 0;
    toggle->setOptions({.icon = Icon::play, .label = QStringLiteral("Resume the whole list"),
                        .onPressed = [&resumed] { ++resumed; }, .tooltip = QStringLiteral("Resume"),
                        .key = QStringLiteral("resume"), .labelWeight = fontWeightSemibold,
                        .tint = [](const Palette &palette) { return palette.warning; }});
    EXPECT_EQ(toggle->objectName(), QStringLiteral("resume"));
    EXPECT_EQ(toggle->text(), QStringLiteral("Resume the whole list"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Resume"));
    EXPECT_EQ(toggle->icon(), Icon::play);
    EXPECT_EQ(toggle->contentColor(), p.warning) << "label and icon in the tint";
    EXPECT_GT(toggle->sizeHint().width(), plainWidth) << "the longer, bolder label widens it";
    f.header->resize(400, f.header->height());
    ASSERT_TRUE(toggle->isCompact());
    EXPECT_EQ(toggle->contentColor(), p.warning) << "the compact icon keeps the tint";
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(resumed, 1);
    // setOptions replaces the handler as well, so the Fixture's counter stays at 0.
    EXPECT_EQ(f.presses, 0) << "the old handler is gone";

    // A tinted action without a handler fades like any other.
    toggle->setOnPressed({});
    // Without a handler the tint is drawn at 0.45 opacity.
    EXPECT_EQ(toggle->contentColor(), withOpacity(p.warning, 0.45));
}

TEST_F(HeaderActionTest, NarrowLabelIsCutWithAnEllipsis)
{
    HeaderAction action({.icon = Icon::save, .label = QStringLiteral("Save the whole session log"),
                         .onPressed = [] {}});
    // Thirty pixels over the minimum is narrower than the full label, so the label is cut with an
    // ellipsis; resizing to the size hint shows it whole again.
    action.resize(action.minimumSizeHint().width() + 30, action.sizeHint().height());
    EXPECT_TRUE(action.displayedLabel().endsWith(QStringLiteral("…")));
    action.resize(action.sizeHint());
    EXPECT_EQ(action.displayedLabel(), QStringLiteral("Save the whole session log"));
}

TEST_F(HeaderActionTest, TitleCarriesTheSubtitleAsTooltipAndSummaryIsCut)
{
    Fixture f;
    // The first ThemedLabel is the title; the subtitle appears only as its tooltip.
    const auto labels = f.header->findChildren<ThemedLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first()->text(), QStringLiteral("Devices"));
    EXPECT_EQ(labels.first()->toolTip(), QStringLiteral("Ports and connections"));
    auto *summary = qobject_cast<ThemedLabel *>(f.header->summary());
    ASSERT_NE(summary, nullptr);
    // Even at the Fixture's width of 900 the summary text is cut to fit the space left to it.
    EXPECT_TRUE(summary->isElided());
    EXPECT_EQ(summary->textColor(), Palette::light().textSecondary);
}
