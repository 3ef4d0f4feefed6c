#pragma once
// A command in a panel header: a labelled button with an icon, or, while the
// header is compact, an icon button whose tooltip names the command. Without a
// press handler the action is disabled.
#include "theme/icons.h"
#include "theme/palette.h"
#include "theme/text_style.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

enum class HeaderActionStyle { outlined, filled, danger };

struct HeaderActionOptions {
    Icon icon = Icon::refresh;
    QString label;
    std::function<void()> onPressed;
    QString tooltip;
    QString key; // the element key, used as objectName
    HeaderActionStyle style = HeaderActionStyle::outlined;
    std::optional<TextStyle> labelStyle;
    // A weight and a colour of the label's own (a state the command is in);
    // the colour is read from the current palette and also tints the icon.
    std::optional<int> labelWeight;
    std::function<QColor(const Palette &)> tint;
};

class HeaderAction : public QAbstractButton {
    Q_OBJECT
public:
    explicit HeaderAction(HeaderActionOptions options, QWidget *parent = nullptr);

    // A missing handler disables the action; setting one enables it again.
    void setOnPressed(std::function<void()> onPressed);
    // Turns the button into another command in place (a toggle's two sides).
    void setOptions(HeaderActionOptions options);

    bool isCompact() const { return _compact; }
    void setCompact(bool compact);

    HeaderActionStyle actionStyle() const { return _options.style; }
    Icon icon() const { return _options.icon; }
    // Colours as painted for the current theme, state and form.
    QColor contentColor() const;
    QColor fillColor() const;
    // The label as painted, cut with an ellipsis when the button is narrow.
    QString displayedLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont labelFont() const;
    QRect labelRect() const;
    void restyle();

    HeaderActionOptions _options;
    bool _compact = false;
    bool _hovered = false;
};
