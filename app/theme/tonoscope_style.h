#pragma once
// Fusion with the theme's metrics and indicators. The style sheet cannot draw a
// check mark without an image file, and sizes that Qt asks the style for
// (icons, indicators, tooltip delay) must follow the UI scale, so this proxy
// answers them from the current theme.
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

private:
    void drawCheckIndicator(const QStyleOption *option, QPainter *painter) const;
    void drawRadioIndicator(const QStyleOption *option, QPainter *painter) const;
    void drawChevron(const QStyleOption *option, QPainter *painter, bool up) const;
};
