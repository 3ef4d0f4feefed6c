#pragma once
// A longer tooltip delay for one widget. Rows that the pointer crosses often
// (port lists) would flash tooltips at the application's delay; Qt has one
// delay for the whole application, so this holds the tooltip back for the rest.
#include <QObject>
#include <QPoint>
#include <QPointer>

class QTimer;
class QWidget;

class ToolTipDelay : public QObject {
    Q_OBJECT
public:
    // The filter belongs to `widget` and ends with it.
    static ToolTipDelay *install(QWidget *widget, int delayMs);

    int delayMs() const { return _delayMs; }
    // A tooltip is waiting for the rest of the delay.
    bool isPending() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ToolTipDelay(QWidget *widget, int delayMs);
    void show();

    QPointer<QWidget> _widget;
    int _delayMs;
    QTimer *_timer;
    QPoint _globalPos;
};
