#pragma once
// A label whose font and colour come from the current theme and follow theme
// and scale changes. Elided labels stay on one line and cut with "…" instead of
// growing their parent.
#include "theme/text_style.h"

#include <QLabel>

#include <optional>

struct TextLook {
    double size = 13;
    int weight = fontWeightRegular;
    double letterSpacing = 0;
    TextTone tone = TextTone::primary;
};

class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString &text, const TextLook &look, QWidget *parent = nullptr);
    ThemedLabel(const QString &text, TextStyle style, QWidget *parent = nullptr);

    void setLook(const TextLook &look);
    TextLook look() const { return _look; }
    // A colour that wins over the look's tone (a status colour, say).
    void setColorOverride(const std::optional<QColor> &color);
    QColor textColor() const;

    void setElided(bool elided);
    bool isElided() const { return _elided; }
    // The text as painted: cut with an ellipsis when it does not fit.
    QString displayedText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    TextLook _look;
    std::optional<QColor> _colorOverride;
    bool _elided = false;
};

// A look from the type scale.
TextLook textLook(TextStyle style);
