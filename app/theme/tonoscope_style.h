#pragma once
// The application's look: Fusion underneath, with every standard control the
// screens use (buttons, fields, combo and spin boxes, tabs, sliders, scroll
// bars, menus, tooltips, progress bars) drawn and measured from the current
// theme's tokens at its scale. Nothing is cached per widget, so a theme change
// is a new palette plus a repaint, and a scale change adds new fonts and a new
// layout; no style sheet has to be re-applied to every widget.
//
// Variants are chosen through the dynamic properties in style_properties.h, set
// before the widget is shown (or call style()->polish() after changing them).
#include <QProxyStyle>

class TonoscopeStyle : public QProxyStyle {
    Q_OBJECT
public:
    TonoscopeStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget = nullptr) const override;
};
