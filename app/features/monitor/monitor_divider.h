#pragma once
// A 1-pixel horizontal line in the theme's divider colour.
#include <QWidget>

class MonitorDivider : public QWidget
{
    Q_OBJECT
public:
    explicit MonitorDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
