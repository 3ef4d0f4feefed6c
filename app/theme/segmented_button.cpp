#include "theme/segmented_button.h"

#include "theme/style_properties.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

SegmentedButton::SegmentedButton(QWidget *parent)
    : QWidget(parent)
    , _group(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _group->setExclusive(true);
    connect(_group, &QButtonGroup::idClicked, this, &SegmentedButton::currentIndexChanged);
}

QPushButton *SegmentedButton::addSegment(const QString &label, const QString &key)
{
    auto *button = new QPushButton(label, this);
    button->setObjectName(key);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    _group->addButton(button, static_cast<int>(_segments.size()));
    _segments << button;
    layout()->addWidget(button);
    if (_segments.size() == 1)
        button->setChecked(true);
    updatePositions();
    return button;
}

int SegmentedButton::currentIndex() const
{
    return _group->checkedId();
}

void SegmentedButton::setCurrentIndex(int index)
{
    if (QAbstractButton *button = _group->button(index))
        button->setChecked(true);
}

void SegmentedButton::updatePositions()
{
    const int last = static_cast<int>(_segments.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const char *position = last == 0 ? "only" : i == 0 ? "first" : i == last ? "last" : "middle";
        QPushButton *button = _segments[i];
        button->setProperty(StyleProperty::segment, QString::fromLatin1(position));
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}
