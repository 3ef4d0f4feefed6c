#pragma once
// Stands in a panel's place in the shell's stack until that panel is built.
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

class PanelPlaceholder : public QWidget
{
    Q_OBJECT
public:
    PanelPlaceholder(const QString &key, const QString &title, QWidget *parent = nullptr)
        : QWidget(parent), _title(new QLabel(title, this))
    {
        setObjectName(key);
        auto *layout = new QVBoxLayout(this);
        _title->setAlignment(Qt::AlignCenter);
        layout->addWidget(_title);
    }
    void setTitle(const QString &title) { _title->setText(title); }
    QString title() const { return _title->text(); }

private:
    QLabel *_title;
};
