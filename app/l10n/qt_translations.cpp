#include "l10n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QtTranslations::QtTranslations() = default;

// Destroying the translator removes it from the application.
QtTranslations::~QtTranslations() = default;

QString QtTranslations::directory()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslations::apply(QStringView language)
{
    _translator.reset();
    if (!QCoreApplication::instance())
        return false;
    if (language == u"en")
        return true;
    // The "qt" catalogue of a language pulls in qtbase and the other modules;
    // Swedish has no qtbase file, only an older complete qt_sv.qm. The locale's
    // own fallbacks find the regional files Debian ships for our bare codes:
    // qt_pt_BR.qm for "pt", qt_zh_CN.qm for "zh".
    auto translator = std::make_unique<QTranslator>();
    const QLocale locale(QLocale::codeToLanguage(language));
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), directory()))
        return false;
    QCoreApplication::installTranslator(translator.get());
    _translator = std::move(translator);
    return true;
}
