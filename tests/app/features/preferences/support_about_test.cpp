/*
 * Checks the support and about tabs: the status text when no mail program is found, the subject
 * and body of the report and help mails, the log-level segments with their hints, the version,
 * tagline and licence list, and link failures shown in the snack bar and the promotion card until
 * a link opens. On the offscreen platform every link fails, so a test registers the recorder for a
 * scheme to catch the links instead. Each test opens the dialog on one tab and clicks buttons by
 * object name, letting posted work settle after every click; labels are read as empty when missing
 * or hidden.
 */
#include "preferences_fixture.h"

#include "features/preferences/open_source_licenses.h"
#include "features/preferences/support_report.h"
#include "features/preferences/support_tab.h"
#include "features/promo/chordnest_promo_card.h"
#include "file_contents.h"
#include "theme/snack_bar.h"
#include "theme/themed_label.h"

#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QUrlQuery>

namespace {
class SupportAboutTest : public PreferencesTest
{
protected:
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }

    QPointer<PreferencesDialog> dialog;

    void open(const QString &tab, const AppPreferences &stored = AppPreferences())
    {
        dialog = openDialog(stored);
        // The tab is found by its object name, for example "tab-support".
        dialog->tabs()->setCurrentWidget(dialog->tabs()->findChild<QWidget *>(tab));
        QCoreApplication::processEvents();
    }

    void click(const char *key)
    {
        auto *button = dialog->findChild<QAbstractButton *>(key);
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    QString text(const char *key)
    {
        auto *label = dialog->findChild<ThemedLabel *>(key);
        // A missing or hidden label reads as an empty string, so "no status yet" holds whether the
        // status label is hidden or simply empty.
        return label && !label->isHidden() ? label->text() : QString();
    }

    // The mail the user's program was handed: subject and body, decoded as
    // a mail program reads form-encoded values.
    static std::pair<QString, QString> mail(const QUrl &url)
    {
        QString query = url.query(QUrl::FullyEncoded);
        // QUrlQuery does not turn '+' into a space, but form encoding writes spaces as '+';
        // rewriting it as %20 first makes "a+b" decode to "a b".
        query.replace('+', "%20");
        const QUrlQuery items(query);
        return {items.queryItemValue("subject", QUrl::FullyDecoded), items.queryItemValue("body", QUrl::FullyDecoded)};
    }
};
} // namespace

TEST_F(SupportAboutTest, WithoutAMailProgramTheStatusShowsTheLaunchersFailure)
{
    open("tab-support");
    EXPECT_EQ(text("support-status"), "") << "no status before an action";
    // The failure names the recipient only, not the whole message.
    const QString address = "mailto:" + SupportConfig::standard().email;
    const struct {
        const char *button;
        QString expected;
    } cases[] = {
        {"support-help", "Contact unavailable (no handler for " + address + ")"},
        {"support-report", "Report could not be sent (no handler for " + address + ")"},
    };
    for (const auto &c : cases) {
        click(c.button);
        EXPECT_EQ(text("support-status"), c.expected);
    }
    // No "subject=" may appear in the log, which shows that the failed links were not written to
    // it.
    EXPECT_FALSE(fileText(log.path()).contains("subject=")) << "the log keeps no copy of a message";
}

TEST_F(SupportAboutTest, ReportAndHelpReachTheMailProgram)
{
    // A scale of 1.125 is 112.5 %, and the report shows it rounded as 113%.
    open("tab-support", AppPreferences().copyWith({.uiScale = 1.125, .logLevel = LogLevel::on}));
    // This line is written before the report is built, so the report's log section must contain
    // it.
    log.add("test", "a line the report must carry");
    openLinksWith("mailto");

    click("support-report");
    EXPECT_EQ(text("support-status"), "Support report opened.");
    ASSERT_EQ(links.opened.size(), 1);
    const auto [subject, body] = mail(links.opened[0]);
    EXPECT_EQ(subject, "Tonoscope — Support Report");
    const QStringList lines = body.split('\n');
    EXPECT_EQ(lines.value(0), "Tonoscope — Support Report");
    EXPECT_TRUE(lines.contains("- UI scale: 113%"));
    EXPECT_TRUE(body.contains("[test] a line the report must carry"));
    // The body has a fixed sixteen-line header, so line index 16 must be the first line of the log
    // file.
    EXPECT_EQ(lines.value(16), fileText(log.path()).split('\n').value(0)) << "the log section starts with the log";

    click("support-help");
    EXPECT_EQ(text("support-status"), "Help link opened.");
    ASSERT_EQ(links.opened.size(), 2);
    EXPECT_EQ(mail(links.opened[1]).first, "Tonoscope — Help");
    EXPECT_TRUE(mail(links.opened[1]).second.startsWith("Please briefly describe your problem with Tonoscope Version 2.0.0.\n\nPlatform: "));
}

TEST_F(SupportAboutTest, LogLevelShowsItsHintAndStatus)
{
    open("tab-support");
    const struct {
        const char *segment;
        QString status, hint;
        LogLevel level;
    } cases[] = {
        {"log-level-extended", "Log level: Extended", "Extended: normal + verbose (detailed entries).", LogLevel::extended},
        {"log-level-off", "Log level: Off", "Off: no app logs are written.", LogLevel::off},
        {"log-level-on", "Log level: On", "On: normal app logs (info + errors).", LogLevel::on},
    };
    for (const auto &c : cases) {
        click(c.segment);
        EXPECT_EQ(text("support-status"), c.status);
        EXPECT_EQ(log.level(), c.level);
        bool hintShown = false;
        // The hint is searched among all the labels of the support tab, since it carries no object
        // name of its own.
        for (ThemedLabel *label : dialog->supportTab()->findChildren<ThemedLabel *>())
            hintShown |= label->text() == c.hint;
        EXPECT_TRUE(hintShown) << c.segment;
    }
}

TEST_F(SupportAboutTest, AboutShowsVersionTaglineAndLicences)
{
    open("tab-about");
    EXPECT_EQ(text("about-version"), "Version 2.0.0");
    EXPECT_EQ(text("about-tagline"),
              "MIDI monitor & test tool (built-in ports): devices, monitor, keyboard, sender and routing.");
    EXPECT_NE(dialog->findChild<QWidget *>("about-icon"), nullptr) << "the app icon loaded from the resources";

    const struct {
        const char *name, *identifier;
        QString version;
    } expected[] = {
        {"Qt", "LGPL-3.0-only", QT_VERSION_STR},
        {"RtMidi", "MIT", {}},
        {"QCoro", "MIT", {}},
        {"nlohmann/json", "MIT",
         QStringLiteral("%1.%2.%3").arg(NLOHMANN_JSON_VERSION_MAJOR).arg(NLOHMANN_JSON_VERSION_MINOR).arg(NLOHMANN_JSON_VERSION_PATCH)},
        {"libjack", "LGPL-2.1-or-later", {}},
        {"alsa-lib", "LGPL-2.1-or-later", {}},
        {"Material Icons", "Apache-2.0", {}},
    };
    const QList<License> &licenses = openSourceLicenses();
    // The list must have the same length as the table and follow its order.
    ASSERT_EQ(std::size_t(licenses.size()), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const License &license = licenses[qsizetype(i)];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(license.name, expected[i].name);
        EXPECT_EQ(license.identifier, expected[i].identifier);
        // Every version must be two or three numeric parts, such as "6.5" or "3.11.3".
        EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+(\\.\\d+)?$").match(license.version).hasMatch())
            << "a version from the build: " << license.version.toStdString();
        // The exact version is checked only where the build supplies one: Qt from QT_VERSION_STR
        // and nlohmann/json from its version macros.
        if (!expected[i].version.isEmpty()) {
            EXPECT_EQ(license.version, expected[i].version);
        }
        // Each licence has a label named "about-license-" plus its name, showing the name and
        // version separated by a space.
        EXPECT_EQ(text(qPrintable("about-license-" + license.name)), license.name + ' ' + license.version);
    }
}

TEST_F(SupportAboutTest, LinkFailuresShowTheLaunchersTextUntilALinkOpens)
{
    open("tab-about");
    click("about-website");
    // Without an https handler the website link fails, and the failure appears in the dialog's
    // snack bar.
    SnackBar *bar = SnackBar::current(dialog);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), "Link could not be opened (no handler for https://tonoscope.app/)");

    auto *card = dialog->findChild<ChordnestPromoCard *>("chordnest-promo");
    ASSERT_NE(card, nullptr);
    // A failure from the promotion card's store button is shown on the card itself, in its error
    // label, which becomes visible.
    click("chordnest-appstore");
    EXPECT_EQ(card->errorText(),
              "Link could not be opened (no handler for https://apps.apple.com/app/chordnest?ct=tonoscope)");
    EXPECT_FALSE(card->findChild<ThemedLabel *>("chordnest-promo-error")->isHidden());

    // From here on, https links reach the recorder.
    openLinksWith("https");
    click("chordnest-website");
    // A link that opens clears the card's earlier error.
    EXPECT_EQ(card->errorText(), "");
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened[0].toString(),
              "https://chordnest.app/?utm_source=tonoscope&utm_medium=app&utm_campaign=crosspromo");
    click("about-privacy");
    // The privacy link is the second one recorded, after the card's website link.
    EXPECT_EQ(links.opened.value(1).toString(), "https://tonoscope.app/privacy");
}
