/*
 * Lays a 16 px muted icon beside a muted label that wraps. restyle applies the scaled margins and
 * spacing again on each theme change; setText only replaces the label text.
 */
#include "theme/empty_hint.h"

#include "theme/app_theme.h"
#include "theme/icon_view.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"

#include <QHBoxLayout>

EmptyHint::EmptyHint(const QString &text, Icon icon, QWidget *parent)
    : QWidget(parent)
    , _icon(new IconView(icon, 16, TextTone::muted, this))
    , _label(new ThemedLabel(text, TextLook{.size = 12.5, .tone = TextTone::muted}, this))
{
    _label->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    // AlignTop keeps the icon beside the first line when the label wraps. The label's stretch of 1
    // gives it all the spare width.
    layout->addWidget(_icon, 0, Qt::AlignTop);
    layout->addWidget(_label, 1);
    followTheme(this, &EmptyHint::restyle);
    restyle();
}

void EmptyHint::setText(const QString &text)
{
    _label->setText(text);
}

void EmptyHint::restyle()
{
    const AppTheme &theme = AppTheme::current();
    layout()->setContentsMargins(theme.px(14), theme.px(12), theme.px(14), theme.px(12));
    layout()->setSpacing(theme.px(8));
}
