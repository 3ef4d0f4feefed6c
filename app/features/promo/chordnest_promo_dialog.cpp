/*
 * Builds a modal dialog holding one promo card and a right-aligned, text-style close button that
 * accepts the dialog. SetMinAndMaxSize makes the dialog follow the card's size hints. Its width is
 * capped by the maximum that _restyle derives from maxWidth at the current scale.
 * showChordnestPromoDialog parents it to the context, marks it to delete on close and opens it
 * window-modal without blocking.
 */
#include "features/promo/chordnest_promo_dialog.h"

#include "features/promo/chordnest_promo_card.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QPushButton>
#include <QVBoxLayout>

ChordnestPromoDialog::ChordnestPromoDialog(UrlLauncher &launcher, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("chordnest-promo-dialog"));
    // Uses the rail button's name, so the title matches what was clicked.
    setWindowTitle(l10n(this).promoRailLabel());
    auto *column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);
    column->addWidget(new ChordnestPromoCard(launcher, this));
    column->addSpacing(AppTheme::current().px(8));
    auto *close = new QPushButton(l10n(this).keyboardClose(), this);
    close->setObjectName(QStringLiteral("chordnest-promo-close"));
    close->setProperty("buttonStyle", QStringLiteral("text"));
    // The close button does not become the default button when it gets focus.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    followTheme(this, &ChordnestPromoDialog::_restyle);
    _restyle();
}

void ChordnestPromoDialog::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    const int pad = theme.px(20);
    // The bottom margin is smaller (12 against 20 logical) because the close button ends the
    // column.
    layout()->setContentsMargins(pad, pad, pad, theme.px(12));
    setMaximumWidth(theme.px(maxWidth));
}

ChordnestPromoDialog *showChordnestPromoDialog(QWidget *context, UrlLauncher &launcher)
{
    // Parenting to the context ties the dialog's lifetime and placement to that window.
    auto *dialog = new ChordnestPromoDialog(launcher, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
