#pragma once
// Shown in place of a screen that failed to build: an icon and two short lines,
// no details (those go to the log).
#include <QWidget>

class TonoscopeErrorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TonoscopeErrorWidget(QWidget *parent = nullptr);
};
