#include "theme/panel_body.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PanelBody::PanelBody(QWidget *parent, double maxContentWidth)
    : QScrollArea(parent)
    , _maxContentWidth(maxContentWidth)
    , _content(new QWidget)
    , _column(new QWidget(_content))
    , _columnLayout(new QVBoxLayout(_column))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    _content->setAutoFillBackground(false);

    auto *row = new QHBoxLayout(_content);
    row->addWidget(_column, 1, Qt::AlignTop);
    row->addStretch(0);
    _column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    _columnLayout->setContentsMargins(0, 0, 0, 0);
    _columnLayout->setSpacing(0);
    setWidget(_content);

    followTheme(this, &PanelBody::restyle);
    restyle();
}

void PanelBody::addWidget(QWidget *child)
{
    _columnLayout->addWidget(child);
}

void PanelBody::restyle()
{
    const AppTheme &theme = AppTheme::current();
    const int padding = theme.px(defaultPadding);
    _content->layout()->setContentsMargins(padding, padding, padding, padding);
    _column->setMaximumWidth(theme.px(_maxContentWidth));
}
