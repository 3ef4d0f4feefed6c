/*
 * Checks that QtTranslations installs Qt's own catalogues, so standard dialog text follows the
 * chosen language. It also checks that an unknown language or destroying the object brings that
 * text back to English. Every check reads the result through the global
 * QCoreApplication::translate lookup, and each test builds its own QtTranslations.
 */
#include "l10n/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {
// Qt's own text for the standard Cancel button.
QString cancelText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}
} // namespace

TEST(QtTranslationsTest, DialogButtonsFollowTheLanguage)
{
    const struct {
        const char *language;
        const char *cancel;
    } cases[] = {{"de", "Abbrechen"}, {"es", "Cancelar"}, {"fr", "Annuler"},  {"it", "Annulla"},
                 {"ja", "キャンセル"}, {"ko", "취소"},     {"nl", "Annuleren"}, {"pt", "Cancelar"},
                 {"zh", "取消"}};
    QtTranslations translations;
    // One object serves every language in turn, so each apply is checked right after the one
    // before it took effect.
    for (const auto &c : cases) {
        ASSERT_TRUE(translations.apply(QString::fromLatin1(c.language)))
            << "no Qt translation for " << c.language << " in " << QtTranslations::directory().toStdString()
            << " (Debian package qt6-translations-l10n)";
        EXPECT_EQ(cancelText(), QString::fromUtf8(c.cancel)) << c.language;
    }
    // Switching back to "en" must succeed and bring back Qt's untranslated source text.
    ASSERT_TRUE(translations.apply(u"en"));
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST(QtTranslationsTest, SwedishCatalogueIsFound)
{
    QtTranslations translations;
    EXPECT_TRUE(translations.apply(u"sv")) << "no qt_sv.qm in " << QtTranslations::directory().toStdString();
}

TEST(QtTranslationsTest, UnknownLanguageLeavesQtInEnglish)
{
    QtTranslations translations;
    ASSERT_TRUE(translations.apply(u"de"));
    // An unknown code reports false, and the next check shows it also drops the German catalogue
    // applied before it.
    EXPECT_FALSE(translations.apply(u"xx"));
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST(QtTranslationsTest, DestroyingRestoresEnglish)
{
    {
        QtTranslations translations;
        ASSERT_TRUE(translations.apply(u"fr"));
        ASSERT_EQ(cancelText(), QStringLiteral("Annuler"));
    }
    // Leaving the scope destroyed the object, so English here shows that destruction uninstalls
    // its translator.
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}
