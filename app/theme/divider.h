#pragma once
// A divider line in the theme's border colour, one logical pixel thick:
// between the rows of a group, or beside the panel rail.
#include <QWidget>

class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    Qt::Orientation _orientation;
};
