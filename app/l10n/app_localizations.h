#pragma once
// The catalogue of every text the UI library shows, one language per object.
// Screens ask l10n(widget) for the catalogue of their window and read texts by
// key: l10n(this).monitorClear(), l10n(this).routingCount(n).
//
// Each language is one table of texts (AppLocalizationTexts) in its own unit,
// app_localizations_<code>.cpp; TRANSLATING.md says how to write and register one.
// Catalogues are immutable and live for the whole process, so references to
// them may be kept and shared between windows.
#include "l10n/app_localization_texts.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <span>
#include <utility>

class QObject;

struct AppTextKey
{
    const char *name;
    L10nText AppLocalizationTexts::*member;
};

class AppLocalizations
{
public:
    AppLocalizations(QString localeName, const AppLocalizationTexts &texts);

    // The catalogue of a registered language; English for any other code.
    static const AppLocalizations &forLanguage(QStringView code);
    // English, for screens outside every localization scope.
    static const AppLocalizations &fallback();
    // Every member of AppLocalizationTexts under its key, in declaration order.
    static std::span<const AppTextKey> keys();

    const QString &localeName() const { return _localeName; }
    const AppLocalizationTexts &texts() const { return *_texts; }

    // Integers are written in plain decimal without grouping.
    QString aboutBackendBuiltin() const { return _text(_texts->aboutBackendBuiltin); }
    QString aboutLicense() const { return _text(_texts->aboutLicense); }
    QString aboutLinkFailed(const QString &error) const;
    QString aboutOpenSource() const { return _text(_texts->aboutOpenSource); }
    QString aboutPrivacy() const { return _text(_texts->aboutPrivacy); }
    QString aboutTagline(const QString &backend) const;
    QString aboutVersion(const QString &version) const;
    QString aboutWebsite() const { return _text(_texts->aboutWebsite); }
    QString devicesAccessJackAway() const { return _text(_texts->devicesAccessJackAway); }
    QString devicesAccessNoPermission() const { return _text(_texts->devicesAccessNoPermission); }
    QString devicesAccessNoSystem() const { return _text(_texts->devicesAccessNoSystem); }
    QString devicesAutoConnect() const { return _text(_texts->devicesAutoConnect); }
    QString devicesAutoInLabel() const { return _text(_texts->devicesAutoInLabel); }
    QString devicesAutoInTooltip() const { return _text(_texts->devicesAutoInTooltip); }
    QString devicesAutoOutLabel() const { return _text(_texts->devicesAutoOutLabel); }
    QString devicesAutoOutTooltip() const { return _text(_texts->devicesAutoOutTooltip); }
    QString devicesConnect() const { return _text(_texts->devicesConnect); }
    QString devicesConnected() const { return _text(_texts->devicesConnected); }
    QString devicesCreateLoopback() const { return _text(_texts->devicesCreateLoopback); }
    QString devicesCreateLoopbackTooltip() const { return _text(_texts->devicesCreateLoopbackTooltip); }
    QString devicesDeleteLoopback() const { return _text(_texts->devicesDeleteLoopback); }
    QString devicesDisconnect() const { return _text(_texts->devicesDisconnect); }
    QString devicesInputs() const { return _text(_texts->devicesInputs); }
    QString devicesNoInputs() const { return _text(_texts->devicesNoInputs); }
    QString devicesNoOutputs() const { return _text(_texts->devicesNoOutputs); }
    QString devicesOff() const { return _text(_texts->devicesOff); }
    QString devicesOutputs() const { return _text(_texts->devicesOutputs); }
    QString devicesRefresh() const { return _text(_texts->devicesRefresh); }
    QString devicesRefreshTooltip() const { return _text(_texts->devicesRefreshTooltip); }
    QString devicesSubtitle() const { return _text(_texts->devicesSubtitle); }
    QString devicesSummary(qint64 inConnected, qint64 inTotal, qint64 outConnected, qint64 outTotal) const;
    QString devicesVirtual() const { return _text(_texts->devicesVirtual); }
    QString errorBody() const { return _text(_texts->errorBody); }
    QString errorTitle() const { return _text(_texts->errorTitle); }
    QString keyboardChooseOutput() const { return _text(_texts->keyboardChooseOutput); }
    QString keyboardClose() const { return _text(_texts->keyboardClose); }
    QString keyboardCloseTargetTooltip() const { return _text(_texts->keyboardCloseTargetTooltip); }
    QString keyboardComputerOff() const { return _text(_texts->keyboardComputerOff); }
    QString keyboardComputerOn() const { return _text(_texts->keyboardComputerOn); }
    QString keyboardMidiTarget() const { return _text(_texts->keyboardMidiTarget); }
    QString keyboardNoOutputs() const { return _text(_texts->keyboardNoOutputs); }
    QString keyboardNoTarget() const { return _text(_texts->keyboardNoTarget); }
    QString keyboardOctaveHint() const { return _text(_texts->keyboardOctaveHint); }
    QString keyboardOctaveShift(const QString &shift) const;
    QString keyboardRefreshConnected() const { return _text(_texts->keyboardRefreshConnected); }
    QString keyboardRefreshOutputs() const { return _text(_texts->keyboardRefreshOutputs); }
    QString keyboardTitle() const { return _text(_texts->keyboardTitle); }
    QString monitorActiveNotes(qint64 count) const;
    QString monitorChannelTooltip(qint64 channel) const;
    QString monitorChannels() const { return _text(_texts->monitorChannels); }
    QString monitorChannelsTooltip() const { return _text(_texts->monitorChannelsTooltip); }
    QString monitorClear() const { return _text(_texts->monitorClear); }
    QString monitorClearTooltip() const { return _text(_texts->monitorClearTooltip); }
    QString monitorCloseDetail() const { return _text(_texts->monitorCloseDetail); }
    QString monitorCloseFile() const { return _text(_texts->monitorCloseFile); }
    QString monitorCloseFileTooltip() const { return _text(_texts->monitorCloseFileTooltip); }
    QString monitorColChannel() const { return _text(_texts->monitorColChannel); }
    QString monitorColDestination() const { return _text(_texts->monitorColDestination); }
    QString monitorColDetails() const { return _text(_texts->monitorColDetails); }
    QString monitorColHex() const { return _text(_texts->monitorColHex); }
    QString monitorColTime() const { return _text(_texts->monitorColTime); }
    QString monitorColType() const { return _text(_texts->monitorColType); }
    QString monitorCopied() const { return _text(_texts->monitorCopied); }
    QString monitorCopy() const { return _text(_texts->monitorCopy); }
    QString monitorCopyHex() const { return _text(_texts->monitorCopyHex); }
    QString monitorEvents() const { return _text(_texts->monitorEvents); }
    QString monitorEventsTooltip() const { return _text(_texts->monitorEventsTooltip); }
    QString monitorFilter() const { return _text(_texts->monitorFilter); }
    QString monitorFilterAll() const { return _text(_texts->monitorFilterAll); }
    QString monitorFilterBy(const QString &column) const;
    QString monitorFiltersActive(qint64 count) const;
    QString monitorFreeze() const { return _text(_texts->monitorFreeze); }
    QString monitorFreezeTooltip() const { return _text(_texts->monitorFreezeTooltip); }
    QString monitorHexTooltip() const { return _text(_texts->monitorHexTooltip); }
    QString monitorLive() const { return _text(_texts->monitorLive); }
    QString monitorLiveToggle() const { return _text(_texts->monitorLiveToggle); }
    QString monitorMeaning() const { return _text(_texts->monitorMeaning); }
    QString monitorMeaningBarBeat(qint64 bar, qint64 beat) const;
    QString monitorMeaningIdentity(const QString &family, const QString &model, const QString &version) const;
    QString monitorMeaningNotSelected() const { return _text(_texts->monitorMeaningNotSelected); }
    QString monitorNoActiveNotes() const { return _text(_texts->monitorNoActiveNotes); }
    QString monitorNoData() const { return _text(_texts->monitorNoData); }
    QString monitorNoEvents() const { return _text(_texts->monitorNoEvents); }
    QString monitorNoEventsFiltered(qint64 total) const;
    QString monitorNothingToSave() const { return _text(_texts->monitorNothingToSave); }
    QString monitorOpenFailed(const QString &error) const;
    QString monitorOpenTooltip() const { return _text(_texts->monitorOpenTooltip); }
    QString monitorPanic() const { return _text(_texts->monitorPanic); }
    QString monitorPanicSent(qint64 count) const;
    QString monitorPanicTooltip() const { return _text(_texts->monitorPanicTooltip); }
    QString monitorResetFilters() const { return _text(_texts->monitorResetFilters); }
    QString monitorResumeTooltip() const { return _text(_texts->monitorResumeTooltip); }
    QString monitorSaveCsv() const { return _text(_texts->monitorSaveCsv); }
    QString monitorSaveFailed(const QString &error) const;
    QString monitorSaveLog() const { return _text(_texts->monitorSaveLog); }
    QString monitorSaveSysex() const { return _text(_texts->monitorSaveSysex); }
    QString monitorSaveTooltip() const { return _text(_texts->monitorSaveTooltip); }
    QString monitorSaved(const QString &path) const;
    QString monitorSaving(const QString &path, int percent) const;
    QString monitorSearchHint() const { return _text(_texts->monitorSearchHint); }
    QString monitorStats(qint64 received, qint64 dropped, qint64 notes) const;
    QString monitorStatsFiltered(qint64 shown, qint64 total) const;
    QString monitorSubtitle() const { return _text(_texts->monitorSubtitle); }
    QString monitorToggleFilters() const { return _text(_texts->monitorToggleFilters); }
    QString monitorTypeNote() const { return _text(_texts->monitorTypeNote); }
    QString monitorTypePitch() const { return _text(_texts->monitorTypePitch); }
    QString monitorUnfreeze() const { return _text(_texts->monitorUnfreeze); }
    QString monitorViewingFile(const QString &name, qint64 count) const;
    QString monitorWaiting() const { return _text(_texts->monitorWaiting); }
    QString navDevices() const { return _text(_texts->navDevices); }
    QString navMonitor() const { return _text(_texts->navMonitor); }
    QString navRouting() const { return _text(_texts->navRouting); }
    QString navSender() const { return _text(_texts->navSender); }
    QString portRoleLoopback() const { return _text(_texts->portRoleLoopback); }
    QString portRoleSource() const { return _text(_texts->portRoleSource); }
    QString prefsCloseTooltip() const { return _text(_texts->prefsCloseTooltip); }
    QString prefsColorCode() const { return _text(_texts->prefsColorCode); }
    QString prefsColorCodeTooltip() const { return _text(_texts->prefsColorCodeTooltip); }
    QString prefsCompact() const { return _text(_texts->prefsCompact); }
    QString prefsCompactTooltip() const { return _text(_texts->prefsCompactTooltip); }
    QString prefsDelta() const { return _text(_texts->prefsDelta); }
    QString prefsDeltaTooltip() const { return _text(_texts->prefsDeltaTooltip); }
    QString prefsGroupColumns() const { return _text(_texts->prefsGroupColumns); }
    QString prefsGroupLook() const { return _text(_texts->prefsGroupLook); }
    QString prefsGroupMidi() const { return _text(_texts->prefsGroupMidi); }
    QString prefsHex() const { return _text(_texts->prefsHex); }
    QString prefsHexTooltip() const { return _text(_texts->prefsHexTooltip); }
    QString prefsLanguage() const { return _text(_texts->prefsLanguage); }
    QString prefsLanguageSystem() const { return _text(_texts->prefsLanguageSystem); }
    QString prefsLanguageTooltip() const { return _text(_texts->prefsLanguageTooltip); }
    QString prefsMiddleC() const { return _text(_texts->prefsMiddleC); }
    QString prefsMiddleCHelp() const { return _text(_texts->prefsMiddleCHelp); }
    QString prefsOk() const { return _text(_texts->prefsOk); }
    QString prefsProgramNumbers() const { return _text(_texts->prefsProgramNumbers); }
    QString prefsSaveFailed(const QString &error) const;
    QString prefsSeq() const { return _text(_texts->prefsSeq); }
    QString prefsSeqTooltip() const { return _text(_texts->prefsSeqTooltip); }
    QString prefsShowTime() const { return _text(_texts->prefsShowTime); }
    QString prefsShowTimeTooltip() const { return _text(_texts->prefsShowTimeTooltip); }
    QString prefsTabAbout() const { return _text(_texts->prefsTabAbout); }
    QString prefsTabGeneral() const { return _text(_texts->prefsTabGeneral); }
    QString prefsTabMonitor() const { return _text(_texts->prefsTabMonitor); }
    QString prefsTabSupport() const { return _text(_texts->prefsTabSupport); }
    QString prefsTextSize() const { return _text(_texts->prefsTextSize); }
    QString prefsTextSizeTooltip() const { return _text(_texts->prefsTextSizeTooltip); }
    QString prefsTheme() const { return _text(_texts->prefsTheme); }
    QString prefsThemeDark() const { return _text(_texts->prefsThemeDark); }
    QString prefsThemeLight() const { return _text(_texts->prefsThemeLight); }
    QString prefsThemeSystem() const { return _text(_texts->prefsThemeSystem); }
    QString prefsThemeTooltip() const { return _text(_texts->prefsThemeTooltip); }
    QString prefsUiMode() const { return _text(_texts->prefsUiMode); }
    QString prefsUiModeAdvanced() const { return _text(_texts->prefsUiModeAdvanced); }
    QString prefsUiModeAdvancedHint() const { return _text(_texts->prefsUiModeAdvancedHint); }
    QString prefsUiModeSimple() const { return _text(_texts->prefsUiModeSimple); }
    QString prefsUiModeSimpleHint() const { return _text(_texts->prefsUiModeSimpleHint); }
    QString prefsUiModeTooltip() const { return _text(_texts->prefsUiModeTooltip); }
    QString prefsUiScale() const { return _text(_texts->prefsUiScale); }
    QString prefsUiScaleTooltip() const { return _text(_texts->prefsUiScaleTooltip); }
    QString promoAppStore() const { return _text(_texts->promoAppStore); }
    QString promoAppStoreTooltip() const { return _text(_texts->promoAppStoreTooltip); }
    QString promoBody() const { return _text(_texts->promoBody); }
    QString promoHeadline() const { return _text(_texts->promoHeadline); }
    QString promoRailLabel() const { return _text(_texts->promoRailLabel); }
    QString promoRailTooltip() const { return _text(_texts->promoRailTooltip); }
    QString promoTitle() const { return _text(_texts->promoTitle); }
    QString promoWebsite() const { return _text(_texts->promoWebsite); }
    QString promoWebsiteTooltip() const { return _text(_texts->promoWebsiteTooltip); }
    QString refusalNoServer() const { return _text(_texts->refusalNoServer); }
    QString refusalPortGone(const QString &port) const;
    QString refusalPortUnknown(const QString &port) const;
    QString refusalRouteExists(const QString &from, const QString &to) const;
    QString refusalRouteLoop(const QString &from, const QString &to) const;
    QString refusalTooLong(qint64 size, qint64 limit) const;
    QString routingActive() const { return _text(_texts->routingActive); }
    QString routingAdd() const { return _text(_texts->routingAdd); }
    QString routingAddTooltip() const { return _text(_texts->routingAddTooltip); }
    QString routingCount(qint64 count) const;
    QString routingDeleteTooltip() const { return _text(_texts->routingDeleteTooltip); }
    QString routingEditCancel() const { return _text(_texts->routingEditCancel); }
    QString routingEditChannels() const { return _text(_texts->routingEditChannels); }
    QString routingEditDone() const { return _text(_texts->routingEditDone); }
    QString routingEditKeepChannel() const { return _text(_texts->routingEditKeepChannel); }
    QString routingEditTitle() const { return _text(_texts->routingEditTitle); }
    QString routingEditToChannel() const { return _text(_texts->routingEditToChannel); }
    QString routingEditTooltip() const { return _text(_texts->routingEditTooltip); }
    QString routingEditTranspose() const { return _text(_texts->routingEditTranspose); }
    QString routingEditTypes() const { return _text(_texts->routingEditTypes); }
    QString routingEditVelocity() const { return _text(_texts->routingEditVelocity); }
    QString routingEditVelocityAsPlayed() const { return _text(_texts->routingEditVelocityAsPlayed); }
    QString routingEditVelocityFixed() const { return _text(_texts->routingEditVelocityFixed); }
    QString routingEditVelocityPercent() const { return _text(_texts->routingEditVelocityPercent); }
    QString routingEmpty() const { return _text(_texts->routingEmpty); }
    QString routingHaltedFeedback() const { return _text(_texts->routingHaltedFeedback); }
    QString routingHelp() const { return _text(_texts->routingHelp); }
    QString routingNew() const { return _text(_texts->routingNew); }
    QString routingSource() const { return _text(_texts->routingSource); }
    QString routingSourceTooltip() const { return _text(_texts->routingSourceTooltip); }
    QString routingSubtitle() const { return _text(_texts->routingSubtitle); }
    QString routingSummaryAllChannels() const { return _text(_texts->routingSummaryAllChannels); }
    QString routingSummaryChannels(const QString &channels) const;
    QString routingSummaryNothing() const { return _text(_texts->routingSummaryNothing); }
    QString routingSummaryOnly(const QString &types) const;
    QString routingSummaryVelocity(const QString &velocity) const;
    QString routingTarget() const { return _text(_texts->routingTarget); }
    QString routingTargetTooltip() const { return _text(_texts->routingTargetTooltip); }
    QString routingToggleTooltip() const { return _text(_texts->routingToggleTooltip); }
    QString routingTranspose(qint64 semitones) const;
    QString senderCcTooltip() const { return _text(_texts->senderCcTooltip); }
    QString senderChannel() const { return _text(_texts->senderChannel); }
    QString senderChannelTooltip() const { return _text(_texts->senderChannelTooltip); }
    QString senderController() const { return _text(_texts->senderController); }
    QString senderFileCancel() const { return _text(_texts->senderFileCancel); }
    QString senderFileEmpty() const { return _text(_texts->senderFileEmpty); }
    QString senderFileGap() const { return _text(_texts->senderFileGap); }
    QString senderFileGapTooltip() const { return _text(_texts->senderFileGapTooltip); }
    QString senderFileInterrupted(qint64 start, qint64 offset) const;
    QString senderFileOutside(qint64 offset) const;
    QString senderFileProgress(qint64 sent, qint64 total) const;
    QString senderFileTruncated(qint64 offset) const;
    QString senderFileUnreadable(const QString &error) const;
    QString senderMidiSourceError(const QString &error) const;
    QString senderNote() const { return _text(_texts->senderNote); }
    QString senderOutputTooltip() const { return _text(_texts->senderOutputTooltip); }
    QString senderPanicTooltip() const { return _text(_texts->senderPanicTooltip); }
    QString senderPitchCenterTooltip() const { return _text(_texts->senderPitchCenterTooltip); }
    QString senderPitchTooltip() const { return _text(_texts->senderPitchTooltip); }
    QString senderProgram() const { return _text(_texts->senderProgram); }
    QString senderProgramTooltip() const { return _text(_texts->senderProgramTooltip); }
    QString senderPublish() const { return _text(_texts->senderPublish); }
    QString senderPublishActive() const { return _text(_texts->senderPublishActive); }
    QString senderSend() const { return _text(_texts->senderSend); }
    QString senderSendCcTooltip() const { return _text(_texts->senderSendCcTooltip); }
    QString senderSendFile() const { return _text(_texts->senderSendFile); }
    QString senderSendFileTooltip() const { return _text(_texts->senderSendFileTooltip); }
    QString senderSendFailed(const QString &reason) const;
    QString senderSendNoteTooltip() const { return _text(_texts->senderSendNoteTooltip); }
    QString senderSendPitchTooltip() const { return _text(_texts->senderSendPitchTooltip); }
    QString senderSendProgramTooltip() const { return _text(_texts->senderSendProgramTooltip); }
    QString senderSendSysexTooltip() const { return _text(_texts->senderSendSysexTooltip); }
    QString senderSendTo() const { return _text(_texts->senderSendTo); }
    QString senderSource() const { return _text(_texts->senderSource); }
    QString senderSubtitle() const { return _text(_texts->senderSubtitle); }
    QString senderSysexFrame() const { return _text(_texts->senderSysexFrame); }
    QString senderSysexHelp() const { return _text(_texts->senderSysexHelp); }
    QString senderSysexInvalid(const QString &token) const;
    QString senderSysexTooLong(qint64 count, qint64 limit) const;
    QString senderValue() const { return _text(_texts->senderValue); }
    QString senderVelocity() const { return _text(_texts->senderVelocity); }
    QString supportContactUnavailable(const QString &error) const;
    QString supportHelp() const { return _text(_texts->supportHelp); }
    QString supportHelpOpened() const { return _text(_texts->supportHelpOpened); }
    QString supportHelpTooltip() const { return _text(_texts->supportHelpTooltip); }
    QString supportIntro() const { return _text(_texts->supportIntro); }
    QString supportLogExtended() const { return _text(_texts->supportLogExtended); }
    QString supportLogExtendedHint() const { return _text(_texts->supportLogExtendedHint); }
    QString supportLogLevel() const { return _text(_texts->supportLogLevel); }
    QString supportLogLevelSet(const QString &level) const;
    QString supportLogLevelTooltip() const { return _text(_texts->supportLogLevelTooltip); }
    QString supportLogOff() const { return _text(_texts->supportLogOff); }
    QString supportLogOffHint() const { return _text(_texts->supportLogOffHint); }
    QString supportLogOn() const { return _text(_texts->supportLogOn); }
    QString supportLogOnHint() const { return _text(_texts->supportLogOnHint); }
    QString supportReport() const { return _text(_texts->supportReport); }
    QString supportReportFailed(const QString &error) const;
    QString supportReportOpened() const { return _text(_texts->supportReportOpened); }
    QString supportReportTooltip() const { return _text(_texts->supportReportTooltip); }
    QString supportTitle() const { return _text(_texts->supportTitle); }

private:
    static QString _text(const L10nText &text);
    static QString _fill(const L10nText &text, std::initializer_list<std::pair<QStringView, QString>> values);
    // `one` for a count in the language's "one" category when the language has that form, else `other`.
    const L10nText &_plural(const L10nText &one, const L10nText &other, qint64 count) const;

    QString _localeName;
    const AppLocalizationTexts *_texts;
};

// Marks root (a window's root widget) as showing the texts of language code;
// every object below it then gets that catalogue from l10n().
void setL10nScope(QObject *root, QStringView code);
// The catalogue of the nearest scope above context; English when there is none,
// as for a dialog opened before its window is built.
const AppLocalizations &l10n(const QObject *context);
