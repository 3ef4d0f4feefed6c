#include "theme/loading_page.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr double barWidth = 160;
constexpr double barHeight = 4;
} // namespace

LoadingPage::LoadingPage(QWidget *parent) : QWidget(parent), _progress(new QProgressBar(this))
{
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_progress, 0, Qt::AlignCenter);
    followTheme(this, &LoadingPage::_restyle);
    _restyle();
}

void LoadingPage::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    _progress->setFixedSize(theme.px(barWidth), theme.px(barHeight));
}
