// Renders every tab of the dialog to PNG files in the build tree, in the light
// and the dark theme, in German and at a narrow width, for a look by eye. The
// checks make sure each picture shows its tab in the window's language and
// that nothing in it is cut off sideways.
#include "preferences_fixture.h"


#include <QAbstractButton>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

TEST_F(PreferencesTest, GalleryOfEveryTab)
{
    const QDir dir(QStringLiteral(TONOSCOPE_PREFERENCES_GALLERY_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    const struct {
        const char *name;
        ThemeModePref theme;
        QString language;
        QSize size;
        QString generalTitle, appStore;
    } looks[] = {
        {"light", ThemeModePref::light, "en", {640, 620}, "General", "View in App Store"},
        {"dark", ThemeModePref::dark, "en", {640, 620}, "General", "View in App Store"},
        {"german", ThemeModePref::light, "de", {640, 620}, "Allgemein", "Im App Store ansehen"},
        {"german-narrow", ThemeModePref::dark, "de", {400, 620}, "Allgemein", "Im App Store ansehen"},
    };
    for (const auto &look : looks) {
        SCOPED_TRACE(look.name);
        PreferencesDialog *dialog = openDialog(AppPreferences().copyWith({.themeMode = look.theme, .language = look.language}));
        dialog->setMinimumSize(0, 0);
        dialog->resize(look.size);
        settle();
        EXPECT_EQ(dialog->tabs()->tabText(0), look.generalTitle);
        auto *appStore = dialog->findChild<QAbstractButton *>(QStringLiteral("chordnest-appstore"));
        ASSERT_NE(appStore, nullptr);
        EXPECT_EQ(appStore->text(), look.appStore) << "the card speaks the window's language";
        for (int i = 0; i < dialog->tabs()->count(); ++i) {
            dialog->tabs()->setCurrentIndex(i);
            settle();
            auto *page = qobject_cast<QScrollArea *>(dialog->tabs()->currentWidget());
            ASSERT_NE(page, nullptr);
            EXPECT_LE(page->widget()->minimumSizeHint().width(), page->viewport()->width())
                << dialog->tabs()->currentWidget()->objectName().toStdString() << " fits its width";
            const QString file = dir.filePath(QStringLiteral("%1-%2.png").arg(dialog->tabs()->currentWidget()->objectName(), look.name));
            ASSERT_TRUE(dialog->grab().save(file)) << file.toStdString();
        }
        dialog->close();
        root.reset();
        settle();
    }
}
