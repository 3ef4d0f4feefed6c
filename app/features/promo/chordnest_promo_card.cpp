/*
 * Builds a themed card with a title, a rounded icon beside a headline and body text, two link
 * buttons in a wrapping row, and a hidden error label. Each button starts _open as a detached
 * coroutine that asks the UrlLauncher to open one fixed address. The coroutine keeps any exception
 * text and, if the card still exists, shows it under the buttons or clears it. _restyle runs once
 * in the constructor and again on each theme change, rescaling margins, spacing and the gap under
 * the headline, and recolouring the error. errorText reads the label only while it is visible.
 */
#include "features/promo/chordnest_promo_card.h"

#include "core/diagnostics/app_links.h"
#include "features/promo/promo_images.h"
#include "l10n/app_localizations.h"
#include "platform/url_launcher.h"
#include "theme/contrast.h"
#include "theme/app_theme.h"
#include "theme/header_action.h"
#include "theme/theme_follower.h"
#include "theme/themed_label.h"
#include "theme/wrap_layout.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Logical sizes, passed through the theme's px or to RoundedImage rather than used as pixels
// directly.
constexpr double padding = 16;
constexpr double iconSize = 56;
constexpr double iconRadius = 12;
} // namespace

ChordnestPromoCard::ChordnestPromoCard(UrlLauncher &launcher, QWidget *parent)
    : QFrame(parent), _launcher(launcher), _error(new ThemedLabel(QString(), TextStyle::bodySmall))
{
    const AppLocalizations &texts = l10n(this);
    setObjectName(QStringLiteral("chordnest-promo"));
    setProperty("card", true);

    auto *column = new QVBoxLayout(this);
    auto *title = new ThemedLabel(texts.promoTitle().toUpper(), TextStyle::labelSmall);
    title->setWordWrap(true);
    column->addWidget(title);

    auto *row = new QHBoxLayout;
    row->addWidget(new RoundedImage(PromoImages::chordnest, iconSize, iconRadius), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    TextLook headlineLook = textLook(TextStyle::titleSmall);
    headlineLook.weight = fontWeightSemibold;
    auto *headline = new ThemedLabel(texts.promoHeadline(), headlineLook);
    headline->setWordWrap(true);
    auto *body = new ThemedLabel(texts.promoBody(), TextStyle::bodySmall);
    body->setWordWrap(true);
    text->addWidget(headline);
    // The gap is a spacer rather than layout spacing, so only the space between headline and body
    // is set (text spacing is zero), and _restyle can resize it when the scale changes.
    _headlineGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    text->addSpacerItem(_headlineGap);
    text->addWidget(body);
    row->addLayout(text, 1);
    column->addLayout(row);

    auto *buttons = new QWidget;
    auto *wrap = new WrapLayout(8, buttons);
    // Each press starts a new _open without waiting for an earlier one. _open catches
    // std::exception itself, so a failed launch ends as text on the card rather than leaving the
    // coroutine.
    wrap->addWidget(new HeaderAction({.icon = Icon::appStore,
                                      .label = texts.promoAppStore(),
                                      .onPressed = [this] { runDetached(_open(appLinks::chordnestAppStore), {}); },
                                      .tooltip = texts.promoAppStoreTooltip(),
                                      .key = QStringLiteral("chordnest-appstore"),
                                      .style = HeaderActionStyle::filled}));
    wrap->addWidget(new HeaderAction({.icon = Icon::globe,
                                      .label = texts.promoWebsite(),
                                      .onPressed = [this] { runDetached(_open(appLinks::chordnestWebsite), {}); },
                                      .tooltip = texts.promoWebsiteTooltip(),
                                      .key = QStringLiteral("chordnest-website")}));
    column->addWidget(buttons);

    _error->setObjectName(QStringLiteral("chordnest-promo-error"));
    _error->setWordWrap(true);
    // Hidden until a launch fails.
    _error->hide();
    column->addWidget(_error);

    // Must come after _headlineGap and _error are set, since _restyle dereferences both.
    followTheme(this, &ChordnestPromoCard::_restyle);
    _restyle();
}

QString ChordnestPromoCard::errorText() const
{
    // Visibility decides, so a hidden label counts as no error whatever text it holds.
    return _error->isHidden() ? QString() : _error->text();
}

QCoro::Task<> ChordnestPromoCard::_open(QString address)
{
    // The QPointer becomes null if the card is deleted while openUrl is suspended, which the check
    // after the await relies on.
    const QPointer<ChordnestPromoCard> alive(this);
    QString failure;
    try {
        co_await _launcher.openUrl(address);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // If the card was closed while the link was opening, nothing of it is touched.
    if (!alive)
        co_return;
    // Success clears and hides the label, so a link that works removes an earlier error. Failure
    // wraps the exception message in the localised aboutLinkFailed text.
    _error->setText(failure.isEmpty() ? QString() : l10n(this).aboutLinkFailed(failure));
    _error->setVisible(!failure.isEmpty());
}

void ChordnestPromoCard::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    const int pad = theme.px(padding);
    layout()->setContentsMargins(pad, pad, pad, pad);
    layout()->setSpacing(theme.px(10));
    // changeSize alone does not relayout; the invalidate below makes the layout take the new
    // spacer size.
    _headlineGap->changeSize(0, theme.px(4), QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout()->invalidate();
    // Recomputed from the palette on every theme change, so the error colour follows the theme.
    _error->setColorOverride(readable::errorText(theme.palette()));
}
