#include "features/preferences/about_tab.h"

#include "core/diagnostics/app_links.h"
#include "core/diagnostics/app_version.h"
#include "core/diagnostics/detached_task.h"
#include "core/midi/engine_errors.h"
#include "features/preferences/open_source_licenses.h"
#include "features/promo/chordnest_promo_card.h"
#include "features/promo/promo_images.h"
#include "l10n/app_localizations.h"
#include "platform/platform_info.h"
#include "platform/url_launcher.h"
#include "theme/app_theme.h"
#include "theme/form_group.h"
#include "theme/icon_view.h"
#include "theme/icons.h"
#include "theme/snack_bar.h"
#include "theme/theme_follower.h"
#include "theme/themed_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr double iconSize = 48;
constexpr double iconRadius = 10;
constexpr double fallbackIconSize = 40;

// A flat button with an icon that follows the theme's colours.
QPushButton *linkButton(Icon icon, const QString &label, const QString &key)
{
    auto *button = new QPushButton(label);
    button->setObjectName(key);
    button->setProperty("buttonStyle", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    const auto restyle = [button, icon] {
        const AppTheme &theme = AppTheme::current();
        button->setIcon(Icons::icon(icon, theme.palette().textSecondary));
        button->setIconSize(QSize(theme.px(16), theme.px(16)));
    };
    followTheme(button, restyle);
    restyle();
    return button;
}

// Runs `restyle` now and on every theme change while `owner` exists, so that
// paddings and gaps follow the UI scale.
template <typename Restyle>
void styleNowAndFollow(QWidget *owner, Restyle restyle)
{
    restyle();
    followTheme(owner, restyle);
}

QWidget *header(const AppLocalizations &texts, QPushButton *website, QPushButton *privacy)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *row = new QHBoxLayout;
    auto *image = new RoundedImage(PromoImages::tonoscope, iconSize, iconRadius);
    if (image->isNull()) {
        delete image;
        row->addWidget(new IconView(Icon::note, fallbackIconSize), 0, Qt::AlignTop);
    } else {
        image->setObjectName(QStringLiteral("about-icon"));
        row->addWidget(image, 0, Qt::AlignTop);
    }
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    TextLook nameLook = textLook(TextStyle::titleLarge);
    nameLook.weight = fontWeightSemibold;
    text->addWidget(new ThemedLabel(QStringLiteral("Tonoscope"), nameLook));
    auto *version = new ThemedLabel(texts.aboutVersion(QString::fromLatin1(appVersion)), TextStyle::bodySmall);
    version->setObjectName(QStringLiteral("about-version"));
    text->addWidget(version);
    auto *taglineGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    text->addSpacerItem(taglineGap);
    const QString backend = midiBackendName();
    auto *tagline = new ThemedLabel(texts.aboutTagline(backend.isEmpty() ? texts.aboutBackendBuiltin() : backend),
                                    TextStyle::bodySmall);
    tagline->setObjectName(QStringLiteral("about-tagline"));
    tagline->setWordWrap(true);
    text->addWidget(tagline);
    row->addLayout(text, 1);
    column->addLayout(row);

    auto *links = new QHBoxLayout;
    links->addWidget(website);
    links->addWidget(privacy);
    links->addStretch(1);
    column->addLayout(links);
    styleNowAndFollow(content, [column, row, taglineGap, text, links] {
        const AppTheme &theme = AppTheme::current();
        column->setContentsMargins(theme.px(14), theme.px(14), theme.px(14), theme.px(8));
        column->setSpacing(theme.px(8));
        row->setSpacing(theme.px(12));
        taglineGap->changeSize(0, theme.px(4), QSizePolicy::Minimum, QSizePolicy::Fixed);
        text->invalidate();
        links->setSpacing(theme.px(4));
    });
    return content;
}

QWidget *licenseRow(const License &license)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    styleNowAndFollow(row, [layout] {
        const AppTheme &theme = AppTheme::current();
        layout->setContentsMargins(theme.px(14), theme.px(8), theme.px(14), theme.px(8));
    });
    const QString title = license.version.isEmpty() ? license.name : license.name + QLatin1Char(' ') + license.version;
    auto *name = new ThemedLabel(title, TextLook{.size = 13});
    name->setObjectName(QStringLiteral("about-license-") + license.name);
    name->setElided(true);
    auto *identifier = new ThemedLabel(license.identifier, TextStyle::bodySmall);
    layout->addWidget(name, 1);
    layout->addWidget(identifier);
    row->setToolTip(license.description);
    return row;
}
} // namespace

AboutTab::AboutTab(UrlLauncher &launcher, QWidget *parent) : PanelBody(parent), _launcher(launcher)
{
    const AppLocalizations &texts = l10n(this);
    QPushButton *website = linkButton(Icon::globe, texts.aboutWebsite(), QStringLiteral("about-website"));
    QPushButton *privacy = linkButton(Icon::privacy, texts.aboutPrivacy(), QStringLiteral("about-privacy"));
    connect(website, &QPushButton::clicked, this, [this, website] { _openDetached(website, appLinks::website); });
    connect(privacy, &QPushButton::clicked, this, [this, privacy] { _openDetached(privacy, appLinks::privacy); });

    auto *app = new FormGroup;
    app->addRow(header(texts, website, privacy));
    addWidget(app);

    // Built inside the tab, so that the card finds the window's language.
    auto *promo = new QWidget(column());
    auto *promoLayout = new QVBoxLayout(promo);
    styleNowAndFollow(promo, [promoLayout] { promoLayout->setContentsMargins(0, AppTheme::current().px(12), 0, 0); });
    promoLayout->addWidget(new ChordnestPromoCard(launcher, promo));
    addWidget(promo);

    auto *licenses = new FormGroup(texts.aboutOpenSource());
    for (const License &license : openSourceLicenses())
        licenses->addRow(licenseRow(license));
    addWidget(licenses);

    auto *rights = new ThemedLabel(QStringLiteral("Tonoscope ") + QLatin1String(appVersion) +
                                       QStringLiteral(" · © 2026 ") + texts.aboutWebsite(),
                                   TextStyle::bodySmall);
    rights->setObjectName(QStringLiteral("about-rights"));
    styleNowAndFollow(rights, [rights] {
        rights->setContentsMargins(AppTheme::current().px(4), AppTheme::current().px(10), 0, 0);
    });
    addWidget(rights);
}

void AboutTab::_openDetached(QWidget *context, const QString &address)
{
    // A failed link is reported by the snack bar; nothing escapes.
    runDetached(_open(context, address), {});
}

QCoro::Task<> AboutTab::_open(QWidget *context, QString address)
{
    // The snack bar's host is looked up before the wait: the tab may be gone after it.
    const QPointer<QWidget> host(context ? context->window() : nullptr);
    const AppLocalizations &texts = l10n(context ? static_cast<QObject *>(context) : this);
    try {
        co_await _launcher.openUrl(address);
    } catch (const std::exception &error) {
        if (host)
            SnackBar::showMessage(host, texts.aboutLinkFailed(errorText(error)));
    }
}
