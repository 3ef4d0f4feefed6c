#pragma once
// A clickable row: it lights up under the pointer and a click anywhere on it,
// also on its empty parts and on labels, runs the tap handler. Interactive
// children (buttons, switches) keep their own clicks.
#include <QColor>
#include <QWidget>

#include <functional>

class QVariantAnimation;

class HoverRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int hoverAnimationMs = 120;

    HoverRow(QWidget *content, std::function<void()> onTap, QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    QWidget *content() const { return _content; }
    bool isHovered() const { return _hovered; }
    // The fill as painted now, and the one it is moving towards.
    QColor background() const { return _background; }
    QColor targetBackground() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setHovered(bool hovered);
    void restyle();

    QWidget *_content;
    std::function<void()> _onTap;
    QVariantAnimation *_animation;
    QColor _background = Qt::transparent;
    bool _hovered = false;
    bool _pressed = false;
};
