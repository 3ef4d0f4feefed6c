#pragma once
// The preferences dialog as the main window opens it: a real preferences file
// in a temporary home, its controller, the window's themed root (language and
// theme) and the real URL launcher. On Qt's offscreen platform no program
// opens links, so the launcher fails as it does on a desktop without one; a
// test that needs a link to open registers a handler for its scheme.
#include "app_services.h"
#include "features/preferences/preferences_dialog.h"
#include "platform/url_launcher.h"
#include "runtime/themed_root.h"
#include "theme/app_theme.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <memory>

// Receives the links the desktop would open.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class PreferencesTest : public testing::Test
{
protected:
    AppServices appServices;
    TempHome &home = appServices.home();
    AppLog &log = appServices.log();
    JsonFilePreferencesStore &store = appServices.store();
    RealUrlLauncher launcher{log};
    LinkRecorder links;
    QStringList uncaught;
    PreferencesController *controller = nullptr; // made by startWindow()
    std::unique_ptr<ThemedRoot> root;
    QWidget *host = nullptr;

    void TearDown() override
    {
        for (const char *scheme : {"https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        root.reset();
        AppTheme::light().apply();
        EXPECT_EQ(uncaught, QStringList()) << "errors that escaped the screens";
    }

    // The window with its stored preferences, as start-up builds it.
    void startWindow(const AppPreferences &stored)
    {
        store.save(stored);
        controller = &appServices.startPreferences(store.load());
        root = std::make_unique<ThemedRoot>(*controller);
        host = new QWidget;
        root->setChild(host);
        root->resize(900, 700);
        root->show();
        QCoreApplication::processEvents();
    }

    PreferencesDialog *openDialog(const AppPreferences &stored = AppPreferences())
    {
        startWindow(stored);
        PreferencesDialog *dialog = showPreferencesDialog(host, *controller, launcher, log,
                                                          [this](const QString &error) { uncaught.append(error); });
        QCoreApplication::processEvents();
        return dialog;
    }

    void openLinksWith(const char *scheme)
    {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &links, "open");
    }

    // Lets posted work (deferred restyles, page rebuilds, finished tasks) run.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};
