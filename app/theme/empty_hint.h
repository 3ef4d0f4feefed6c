#pragma once
// A muted line with an icon that stands in for an empty list.
#include "theme/icons.h"

#include <QWidget>

class IconView;
class ThemedLabel;

class EmptyHint : public QWidget {
    Q_OBJECT
public:
    EmptyHint(const QString &text, Icon icon, QWidget *parent = nullptr);

    void setText(const QString &text);
    ThemedLabel *label() const { return _label; }
    IconView *iconView() const { return _icon; }

private:
    void restyle();

    IconView *_icon;
    ThemedLabel *_label;
};
