#pragma once
// Stands in for the rows when no event is shown: a receipt icon and a line
// saying why, centred.
#include <QWidget>

class ThemedLabel;

class MonitorEmptyHint : public QWidget
{
    Q_OBJECT
public:
    explicit MonitorEmptyHint(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

private:
    ThemedLabel *_label;
};
