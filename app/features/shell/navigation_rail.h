#pragma once
// The panel rail on the left of the main window: one button per destination,
// labels under the icons, or icons with tooltips only when the window is short.
#include "theme/icons.h"

#include <QButtonGroup>
#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

class NavigationRail : public QWidget
{
    Q_OBJECT
public:
    struct Destination {
        Icon icon;
        QString label;
        QString key; // objectName, e.g. "nav-devices"

        bool operator==(const Destination &) const = default;
    };

    explicit NavigationRail(QWidget *parent = nullptr);

    void setDestinations(const QList<Destination> &destinations);
    int count() const { return static_cast<int>(_buttons.size()); }
    void setCurrentIndex(int index);
    int currentIndex() const;
    void setCompact(bool compact);
    bool isCompact() const { return _compact; }
    // Every label a destination may show, in every language: the rail is as
    // wide as the widest of them needs, so its width stays the same whatever
    // the language and whichever destination is selected.
    void setLabelSamples(const QStringList &labels);
    // The promotion button's slot at the bottom of the rail.
    void setFooter(QWidget *footer);

signals:
    void destinationChosen(int index);

private:
    void _restyle();

    QVBoxLayout *_layout;
    QButtonGroup _group;
    QList<QToolButton *> _buttons;
    QList<Destination> _destinations;
    QStringList _labelSamples;
    QWidget *_footer = nullptr;
    bool _compact = false;
};
