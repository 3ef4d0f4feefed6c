// TonoscopeStyle draws the standard controls from the current theme: the
// pictures of real widgets show the theme's tokens in both themes and at two
// scales, and their sizes follow the scale.
#include "theme_fixture.h"

#include "theme/style_properties.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
using StyleDrawingTest = ThemedTest;

struct Controls {
    QWidget window;
    QPushButton *outlined = new QPushButton(QStringLiteral("Refresh"));
    QPushButton *filled = new QPushButton(QStringLiteral("Send"));
    QPushButton *text = new QPushButton(QStringLiteral("Cancel"));
    QLineEdit *field = new QLineEdit(QStringLiteral("Tonoscope"));
    QLineEdit *wrong = new QLineEdit(QStringLiteral("F0 7E"));
    QTabBar *tabs = new QTabBar;
    QScrollBar *scroll = new QScrollBar(Qt::Vertical);
    QSlider *slider = new QSlider(Qt::Horizontal);

    Controls()
    {
        window.setAutoFillBackground(true);
        filled->setProperty(StyleProperty::buttonStyle, QStringLiteral("filled"));
        text->setProperty(StyleProperty::buttonStyle, QStringLiteral("text"));
        wrong->setProperty(StyleProperty::error, true);
        tabs->addTab(QStringLiteral("General"));
        tabs->addTab(QStringLiteral("About"));
        scroll->setRange(0, 100);
        scroll->setPageStep(20);
        scroll->setFixedHeight(200);
        slider->setRange(0, 100);
        slider->setValue(50);
        slider->setFixedWidth(200);
        auto *layout = new QVBoxLayout(&window);
        auto *buttons = new QHBoxLayout;
        for (QWidget *w : std::initializer_list<QWidget *>{outlined, filled, text})
            buttons->addWidget(w);
        layout->addLayout(buttons);
        layout->addWidget(field);
        layout->addWidget(wrong);
        layout->addWidget(tabs);
        auto *bars = new QHBoxLayout;
        bars->addWidget(scroll);
        bars->addWidget(slider);
        layout->addLayout(bars);
        window.show();
        QApplication::processEvents();
    }

    // The colour at `point` of `widget`, as the whole window draws it.
    QColor at(const QImage &image, const QWidget *widget, QPoint point) const
    {
        return image.pixelColor(widget->mapTo(&window, point));
    }
};
} // namespace

TEST_F(StyleDrawingTest, ControlsShowTheCurrentThemesTokensAtEveryScale)
{
    for (const bool dark : {false, true}) {
        for (const double scale : {1.0, 1.5}) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark" : "light") << " at " << scale);
            (dark ? AppTheme::dark() : AppTheme::light()).withScale(scale).apply();
            const AppTheme &theme = AppTheme::current();
            const Palette &p = theme.palette();
            Controls c;
            const QImage image = c.window.grab().toImage();
            const auto middleLeft = [](const QWidget *w, int x) { return QPoint(x, w->height() / 2); };

            // Buttons: outline and fill left of the label, 32 logical pixels high.
            EXPECT_EQ(c.at(image, c.outlined, middleLeft(c.outlined, 0)), p.borderStrong);
            EXPECT_EQ(c.at(image, c.outlined, middleLeft(c.outlined, 4)), p.background);
            EXPECT_EQ(c.at(image, c.filled, middleLeft(c.filled, 4)), p.accent);
            EXPECT_EQ(c.at(image, c.text, middleLeft(c.text, 0)), p.background);
            EXPECT_EQ(c.outlined->height(), theme.px(32));
            EXPECT_EQ(c.text->sizeHint().height(), theme.px(28));

            // Fields: filled with the surface inside their border; in error the border is red.
            EXPECT_EQ(c.at(image, c.field, middleLeft(c.field, 0)), p.border);
            EXPECT_EQ(c.at(image, c.field, middleLeft(c.field, 3)), p.surface);
            EXPECT_EQ(c.at(image, c.wrong, middleLeft(c.wrong, 0)), p.error);

            // Tabs: the accent line under the selected tab only.
            const QRect selected = c.tabs->tabRect(0);
            const QRect other = c.tabs->tabRect(1);
            EXPECT_EQ(c.at(image, c.tabs, QPoint(selected.left() + 2, selected.bottom())), p.accent);
            EXPECT_EQ(c.at(image, c.tabs, QPoint(other.left() + 2, other.bottom())), p.background);

            // Scroll bar: a handle in borderStrong, as wide as the scale says, nothing else.
            EXPECT_EQ(c.scroll->width(), theme.px(10));
            EXPECT_EQ(c.at(image, c.scroll, QPoint(c.scroll->width() / 2, theme.px(20))), p.borderStrong);
            EXPECT_EQ(c.at(image, c.scroll, QPoint(c.scroll->width() / 2, c.scroll->height() - 3)), p.background);

            // Slider: the thumb in accent at the middle of the track.
            EXPECT_EQ(c.at(image, c.slider, QPoint(c.slider->width() / 2, c.slider->height() / 2)), p.accent);
        }
    }
}

TEST_F(StyleDrawingTest, ColourChangesKeepFontsAndScaleChangesRenewThem)
{
    QPushButton button(QStringLiteral("Connect"));
    QLabel label(QStringLiteral("Hint"));
    label.setProperty(StyleProperty::textStyle, textStyleName(TextStyle::labelSmall));
    // Shown: hidden widgets catch up when shown or once the theme settles.
    label.show();
    button.show();
    const auto expectFonts = [&](const AppTheme &theme) {
        EXPECT_DOUBLE_EQ(button.font().pointSizeF(), theme.font(13, fontWeightMedium).pointSizeF());
        EXPECT_EQ(button.font().weight(), QFont::Medium);
        EXPECT_DOUBLE_EQ(label.font().pointSizeF(), theme.font(TextStyle::labelSmall).pointSizeF());
        EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), theme.font(TextStyle::bodyMedium).pointSizeF());
        EXPECT_EQ(label.palette().color(QPalette::WindowText), theme.color(TextStyle::labelSmall));
    };
    expectFonts(AppTheme::current());
    AppTheme::dark().apply();
    expectFonts(AppTheme::current());
    AppTheme::dark().withScale(1.5).apply();
    expectFonts(AppTheme::current());
    EXPECT_GT(button.font().pointSizeF(), AppTheme::light().font(13, fontWeightMedium).pointSizeF());
    AppTheme::light().withScale(1.5).apply();
    expectFonts(AppTheme::current());
}
