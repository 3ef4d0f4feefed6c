#include "l10n/app_localizations.h"

#include "l10n/app_language.h"
#include "l10n/l10n_registry.h"

#include <QObject>
#include <QVariant>

#include <algorithm>
#include <deque>
#include <iterator>

namespace {
// Every text member, so that tests and tools can walk a language's table.
const AppTextKey kKeys[] = {
    {"aboutBackendBuiltin", &AppLocalizationTexts::aboutBackendBuiltin},
    {"aboutLicense", &AppLocalizationTexts::aboutLicense},
    {"aboutLinkFailed", &AppLocalizationTexts::aboutLinkFailed},
    {"aboutOpenSource", &AppLocalizationTexts::aboutOpenSource},
    {"aboutPrivacy", &AppLocalizationTexts::aboutPrivacy},
    {"aboutTagline", &AppLocalizationTexts::aboutTagline},
    {"aboutVersion", &AppLocalizationTexts::aboutVersion},
    {"aboutWebsite", &AppLocalizationTexts::aboutWebsite},
    {"devicesAccessJackAway", &AppLocalizationTexts::devicesAccessJackAway},
    {"devicesAccessNoPermission", &AppLocalizationTexts::devicesAccessNoPermission},
    {"devicesAccessNoSystem", &AppLocalizationTexts::devicesAccessNoSystem},
    {"devicesAutoConnect", &AppLocalizationTexts::devicesAutoConnect},
    {"devicesAutoInLabel", &AppLocalizationTexts::devicesAutoInLabel},
    {"devicesAutoInTooltip", &AppLocalizationTexts::devicesAutoInTooltip},
    {"devicesAutoOutLabel", &AppLocalizationTexts::devicesAutoOutLabel},
    {"devicesAutoOutTooltip", &AppLocalizationTexts::devicesAutoOutTooltip},
    {"devicesConnect", &AppLocalizationTexts::devicesConnect},
    {"devicesConnected", &AppLocalizationTexts::devicesConnected},
    {"devicesCreateLoopback", &AppLocalizationTexts::devicesCreateLoopback},
    {"devicesCreateLoopbackTooltip", &AppLocalizationTexts::devicesCreateLoopbackTooltip},
    {"devicesDeleteLoopback", &AppLocalizationTexts::devicesDeleteLoopback},
    {"devicesDisconnect", &AppLocalizationTexts::devicesDisconnect},
    {"devicesInputs", &AppLocalizationTexts::devicesInputs},
    {"devicesNoInputs", &AppLocalizationTexts::devicesNoInputs},
    {"devicesNoOutputs", &AppLocalizationTexts::devicesNoOutputs},
    {"devicesOff", &AppLocalizationTexts::devicesOff},
    {"devicesOutputs", &AppLocalizationTexts::devicesOutputs},
    {"devicesRefresh", &AppLocalizationTexts::devicesRefresh},
    {"devicesRefreshTooltip", &AppLocalizationTexts::devicesRefreshTooltip},
    {"devicesSubtitle", &AppLocalizationTexts::devicesSubtitle},
    {"devicesSummary", &AppLocalizationTexts::devicesSummary},
    {"devicesVirtual", &AppLocalizationTexts::devicesVirtual},
    {"errorBody", &AppLocalizationTexts::errorBody},
    {"errorTitle", &AppLocalizationTexts::errorTitle},
    {"keyboardChooseOutput", &AppLocalizationTexts::keyboardChooseOutput},
    {"keyboardClose", &AppLocalizationTexts::keyboardClose},
    {"keyboardCloseTargetTooltip", &AppLocalizationTexts::keyboardCloseTargetTooltip},
    {"keyboardComputerOff", &AppLocalizationTexts::keyboardComputerOff},
    {"keyboardComputerOn", &AppLocalizationTexts::keyboardComputerOn},
    {"keyboardMidiTarget", &AppLocalizationTexts::keyboardMidiTarget},
    {"keyboardNoOutputs", &AppLocalizationTexts::keyboardNoOutputs},
    {"keyboardNoTarget", &AppLocalizationTexts::keyboardNoTarget},
    {"keyboardOctaveHint", &AppLocalizationTexts::keyboardOctaveHint},
    {"keyboardOctaveShift", &AppLocalizationTexts::keyboardOctaveShift},
    {"keyboardRefreshConnected", &AppLocalizationTexts::keyboardRefreshConnected},
    {"keyboardRefreshOutputs", &AppLocalizationTexts::keyboardRefreshOutputs},
    {"keyboardTitle", &AppLocalizationTexts::keyboardTitle},
    {"monitorActiveNotes", &AppLocalizationTexts::monitorActiveNotes},
    {"monitorActiveNotesOne", &AppLocalizationTexts::monitorActiveNotesOne},
    {"monitorChannelTooltip", &AppLocalizationTexts::monitorChannelTooltip},
    {"monitorChannels", &AppLocalizationTexts::monitorChannels},
    {"monitorChannelsTooltip", &AppLocalizationTexts::monitorChannelsTooltip},
    {"monitorClear", &AppLocalizationTexts::monitorClear},
    {"monitorClearTooltip", &AppLocalizationTexts::monitorClearTooltip},
    {"monitorCloseDetail", &AppLocalizationTexts::monitorCloseDetail},
    {"monitorCloseFile", &AppLocalizationTexts::monitorCloseFile},
    {"monitorCloseFileTooltip", &AppLocalizationTexts::monitorCloseFileTooltip},
    {"monitorColChannel", &AppLocalizationTexts::monitorColChannel},
    {"monitorColDestination", &AppLocalizationTexts::monitorColDestination},
    {"monitorColDetails", &AppLocalizationTexts::monitorColDetails},
    {"monitorColHex", &AppLocalizationTexts::monitorColHex},
    {"monitorColTime", &AppLocalizationTexts::monitorColTime},
    {"monitorColType", &AppLocalizationTexts::monitorColType},
    {"monitorCopied", &AppLocalizationTexts::monitorCopied},
    {"monitorCopy", &AppLocalizationTexts::monitorCopy},
    {"monitorCopyHex", &AppLocalizationTexts::monitorCopyHex},
    {"monitorEvents", &AppLocalizationTexts::monitorEvents},
    {"monitorEventsTooltip", &AppLocalizationTexts::monitorEventsTooltip},
    {"monitorFilter", &AppLocalizationTexts::monitorFilter},
    {"monitorFilterAll", &AppLocalizationTexts::monitorFilterAll},
    {"monitorFilterBy", &AppLocalizationTexts::monitorFilterBy},
    {"monitorFiltersActive", &AppLocalizationTexts::monitorFiltersActive},
    {"monitorFreeze", &AppLocalizationTexts::monitorFreeze},
    {"monitorFreezeTooltip", &AppLocalizationTexts::monitorFreezeTooltip},
    {"monitorHexTooltip", &AppLocalizationTexts::monitorHexTooltip},
    {"monitorLive", &AppLocalizationTexts::monitorLive},
    {"monitorLiveToggle", &AppLocalizationTexts::monitorLiveToggle},
    {"monitorMeaning", &AppLocalizationTexts::monitorMeaning},
    {"monitorMeaningBarBeat", &AppLocalizationTexts::monitorMeaningBarBeat},
    {"monitorMeaningIdentity", &AppLocalizationTexts::monitorMeaningIdentity},
    {"monitorMeaningNotSelected", &AppLocalizationTexts::monitorMeaningNotSelected},
    {"monitorNoActiveNotes", &AppLocalizationTexts::monitorNoActiveNotes},
    {"monitorNoData", &AppLocalizationTexts::monitorNoData},
    {"monitorNoEvents", &AppLocalizationTexts::monitorNoEvents},
    {"monitorNoEventsFiltered", &AppLocalizationTexts::monitorNoEventsFiltered},
    {"monitorNothingToSave", &AppLocalizationTexts::monitorNothingToSave},
    {"monitorOpenFailed", &AppLocalizationTexts::monitorOpenFailed},
    {"monitorOpenTooltip", &AppLocalizationTexts::monitorOpenTooltip},
    {"monitorPanic", &AppLocalizationTexts::monitorPanic},
    {"monitorPanicSent", &AppLocalizationTexts::monitorPanicSent},
    {"monitorPanicSentOne", &AppLocalizationTexts::monitorPanicSentOne},
    {"monitorPanicTooltip", &AppLocalizationTexts::monitorPanicTooltip},
    {"monitorResetFilters", &AppLocalizationTexts::monitorResetFilters},
    {"monitorResumeTooltip", &AppLocalizationTexts::monitorResumeTooltip},
    {"monitorSaveCsv", &AppLocalizationTexts::monitorSaveCsv},
    {"monitorSaveFailed", &AppLocalizationTexts::monitorSaveFailed},
    {"monitorSaveLog", &AppLocalizationTexts::monitorSaveLog},
    {"monitorSaveSysex", &AppLocalizationTexts::monitorSaveSysex},
    {"monitorSaveTooltip", &AppLocalizationTexts::monitorSaveTooltip},
    {"monitorSaved", &AppLocalizationTexts::monitorSaved},
    {"monitorSaving", &AppLocalizationTexts::monitorSaving},
    {"monitorSearchHint", &AppLocalizationTexts::monitorSearchHint},
    {"monitorStats", &AppLocalizationTexts::monitorStats},
    {"monitorStatsFiltered", &AppLocalizationTexts::monitorStatsFiltered},
    {"monitorSubtitle", &AppLocalizationTexts::monitorSubtitle},
    {"monitorToggleFilters", &AppLocalizationTexts::monitorToggleFilters},
    {"monitorTypeNote", &AppLocalizationTexts::monitorTypeNote},
    {"monitorTypePitch", &AppLocalizationTexts::monitorTypePitch},
    {"monitorUnfreeze", &AppLocalizationTexts::monitorUnfreeze},
    {"monitorViewingFile", &AppLocalizationTexts::monitorViewingFile},
    {"monitorViewingFileOne", &AppLocalizationTexts::monitorViewingFileOne},
    {"monitorWaiting", &AppLocalizationTexts::monitorWaiting},
    {"navDevices", &AppLocalizationTexts::navDevices},
    {"navMonitor", &AppLocalizationTexts::navMonitor},
    {"navRouting", &AppLocalizationTexts::navRouting},
    {"navSender", &AppLocalizationTexts::navSender},
    {"portRoleLoopback", &AppLocalizationTexts::portRoleLoopback},
    {"portRoleSource", &AppLocalizationTexts::portRoleSource},
    {"prefsCloseTooltip", &AppLocalizationTexts::prefsCloseTooltip},
    {"prefsColorCode", &AppLocalizationTexts::prefsColorCode},
    {"prefsColorCodeTooltip", &AppLocalizationTexts::prefsColorCodeTooltip},
    {"prefsCompact", &AppLocalizationTexts::prefsCompact},
    {"prefsCompactTooltip", &AppLocalizationTexts::prefsCompactTooltip},
    {"prefsDelta", &AppLocalizationTexts::prefsDelta},
    {"prefsDeltaTooltip", &AppLocalizationTexts::prefsDeltaTooltip},
    {"prefsGroupColumns", &AppLocalizationTexts::prefsGroupColumns},
    {"prefsGroupLook", &AppLocalizationTexts::prefsGroupLook},
    {"prefsGroupMidi", &AppLocalizationTexts::prefsGroupMidi},
    {"prefsHex", &AppLocalizationTexts::prefsHex},
    {"prefsHexTooltip", &AppLocalizationTexts::prefsHexTooltip},
    {"prefsLanguage", &AppLocalizationTexts::prefsLanguage},
    {"prefsLanguageSystem", &AppLocalizationTexts::prefsLanguageSystem},
    {"prefsLanguageTooltip", &AppLocalizationTexts::prefsLanguageTooltip},
    {"prefsMiddleC", &AppLocalizationTexts::prefsMiddleC},
    {"prefsMiddleCHelp", &AppLocalizationTexts::prefsMiddleCHelp},
    {"prefsOk", &AppLocalizationTexts::prefsOk},
    {"prefsProgramNumbers", &AppLocalizationTexts::prefsProgramNumbers},
    {"prefsSaveFailed", &AppLocalizationTexts::prefsSaveFailed},
    {"prefsSeq", &AppLocalizationTexts::prefsSeq},
    {"prefsSeqTooltip", &AppLocalizationTexts::prefsSeqTooltip},
    {"prefsShowTime", &AppLocalizationTexts::prefsShowTime},
    {"prefsShowTimeTooltip", &AppLocalizationTexts::prefsShowTimeTooltip},
    {"prefsTabAbout", &AppLocalizationTexts::prefsTabAbout},
    {"prefsTabGeneral", &AppLocalizationTexts::prefsTabGeneral},
    {"prefsTabMonitor", &AppLocalizationTexts::prefsTabMonitor},
    {"prefsTabSupport", &AppLocalizationTexts::prefsTabSupport},
    {"prefsTextSize", &AppLocalizationTexts::prefsTextSize},
    {"prefsTextSizeTooltip", &AppLocalizationTexts::prefsTextSizeTooltip},
    {"prefsTheme", &AppLocalizationTexts::prefsTheme},
    {"prefsThemeDark", &AppLocalizationTexts::prefsThemeDark},
    {"prefsThemeLight", &AppLocalizationTexts::prefsThemeLight},
    {"prefsThemeSystem", &AppLocalizationTexts::prefsThemeSystem},
    {"prefsThemeTooltip", &AppLocalizationTexts::prefsThemeTooltip},
    {"prefsUiMode", &AppLocalizationTexts::prefsUiMode},
    {"prefsUiModeAdvanced", &AppLocalizationTexts::prefsUiModeAdvanced},
    {"prefsUiModeAdvancedHint", &AppLocalizationTexts::prefsUiModeAdvancedHint},
    {"prefsUiModeSimple", &AppLocalizationTexts::prefsUiModeSimple},
    {"prefsUiModeSimpleHint", &AppLocalizationTexts::prefsUiModeSimpleHint},
    {"prefsUiModeTooltip", &AppLocalizationTexts::prefsUiModeTooltip},
    {"prefsUiScale", &AppLocalizationTexts::prefsUiScale},
    {"prefsUiScaleTooltip", &AppLocalizationTexts::prefsUiScaleTooltip},
    {"promoAppStore", &AppLocalizationTexts::promoAppStore},
    {"promoAppStoreTooltip", &AppLocalizationTexts::promoAppStoreTooltip},
    {"promoBody", &AppLocalizationTexts::promoBody},
    {"promoHeadline", &AppLocalizationTexts::promoHeadline},
    {"promoRailLabel", &AppLocalizationTexts::promoRailLabel},
    {"promoRailTooltip", &AppLocalizationTexts::promoRailTooltip},
    {"promoTitle", &AppLocalizationTexts::promoTitle},
    {"promoWebsite", &AppLocalizationTexts::promoWebsite},
    {"promoWebsiteTooltip", &AppLocalizationTexts::promoWebsiteTooltip},
    {"refusalNoServer", &AppLocalizationTexts::refusalNoServer},
    {"refusalPortGone", &AppLocalizationTexts::refusalPortGone},
    {"refusalPortUnknown", &AppLocalizationTexts::refusalPortUnknown},
    {"refusalRouteExists", &AppLocalizationTexts::refusalRouteExists},
    {"refusalRouteLoop", &AppLocalizationTexts::refusalRouteLoop},
    {"refusalTooLong", &AppLocalizationTexts::refusalTooLong},
    {"routingActive", &AppLocalizationTexts::routingActive},
    {"routingAdd", &AppLocalizationTexts::routingAdd},
    {"routingAddTooltip", &AppLocalizationTexts::routingAddTooltip},
    {"routingCountZero", &AppLocalizationTexts::routingCountZero},
    {"routingCountOne", &AppLocalizationTexts::routingCountOne},
    {"routingCountOther", &AppLocalizationTexts::routingCountOther},
    {"routingDeleteTooltip", &AppLocalizationTexts::routingDeleteTooltip},
    {"routingEditCancel", &AppLocalizationTexts::routingEditCancel},
    {"routingEditChannels", &AppLocalizationTexts::routingEditChannels},
    {"routingEditDone", &AppLocalizationTexts::routingEditDone},
    {"routingEditKeepChannel", &AppLocalizationTexts::routingEditKeepChannel},
    {"routingEditTitle", &AppLocalizationTexts::routingEditTitle},
    {"routingEditToChannel", &AppLocalizationTexts::routingEditToChannel},
    {"routingEditTooltip", &AppLocalizationTexts::routingEditTooltip},
    {"routingEditTranspose", &AppLocalizationTexts::routingEditTranspose},
    {"routingEditTypes", &AppLocalizationTexts::routingEditTypes},
    {"routingEditVelocity", &AppLocalizationTexts::routingEditVelocity},
    {"routingEditVelocityAsPlayed", &AppLocalizationTexts::routingEditVelocityAsPlayed},
    {"routingEditVelocityFixed", &AppLocalizationTexts::routingEditVelocityFixed},
    {"routingEditVelocityPercent", &AppLocalizationTexts::routingEditVelocityPercent},
    {"routingEmpty", &AppLocalizationTexts::routingEmpty},
    {"routingHaltedFeedback", &AppLocalizationTexts::routingHaltedFeedback},
    {"routingHelp", &AppLocalizationTexts::routingHelp},
    {"routingNew", &AppLocalizationTexts::routingNew},
    {"routingSource", &AppLocalizationTexts::routingSource},
    {"routingSourceTooltip", &AppLocalizationTexts::routingSourceTooltip},
    {"routingSubtitle", &AppLocalizationTexts::routingSubtitle},
    {"routingSummaryAllChannels", &AppLocalizationTexts::routingSummaryAllChannels},
    {"routingSummaryChannels", &AppLocalizationTexts::routingSummaryChannels},
    {"routingSummaryNothing", &AppLocalizationTexts::routingSummaryNothing},
    {"routingSummaryOnly", &AppLocalizationTexts::routingSummaryOnly},
    {"routingSummaryVelocity", &AppLocalizationTexts::routingSummaryVelocity},
    {"routingTarget", &AppLocalizationTexts::routingTarget},
    {"routingTargetTooltip", &AppLocalizationTexts::routingTargetTooltip},
    {"routingToggleTooltip", &AppLocalizationTexts::routingToggleTooltip},
    {"routingTranspose", &AppLocalizationTexts::routingTranspose},
    {"senderCcTooltip", &AppLocalizationTexts::senderCcTooltip},
    {"senderChannel", &AppLocalizationTexts::senderChannel},
    {"senderChannelTooltip", &AppLocalizationTexts::senderChannelTooltip},
    {"senderController", &AppLocalizationTexts::senderController},
    {"senderFileCancel", &AppLocalizationTexts::senderFileCancel},
    {"senderFileEmpty", &AppLocalizationTexts::senderFileEmpty},
    {"senderFileGap", &AppLocalizationTexts::senderFileGap},
    {"senderFileGapTooltip", &AppLocalizationTexts::senderFileGapTooltip},
    {"senderFileInterrupted", &AppLocalizationTexts::senderFileInterrupted},
    {"senderFileOutside", &AppLocalizationTexts::senderFileOutside},
    {"senderFileProgress", &AppLocalizationTexts::senderFileProgress},
    {"senderFileTruncated", &AppLocalizationTexts::senderFileTruncated},
    {"senderFileUnreadable", &AppLocalizationTexts::senderFileUnreadable},
    {"senderMidiSourceError", &AppLocalizationTexts::senderMidiSourceError},
    {"senderNote", &AppLocalizationTexts::senderNote},
    {"senderOutputTooltip", &AppLocalizationTexts::senderOutputTooltip},
    {"senderPanicTooltip", &AppLocalizationTexts::senderPanicTooltip},
    {"senderPitchCenterTooltip", &AppLocalizationTexts::senderPitchCenterTooltip},
    {"senderPitchTooltip", &AppLocalizationTexts::senderPitchTooltip},
    {"senderProgram", &AppLocalizationTexts::senderProgram},
    {"senderProgramTooltip", &AppLocalizationTexts::senderProgramTooltip},
    {"senderPublish", &AppLocalizationTexts::senderPublish},
    {"senderPublishActive", &AppLocalizationTexts::senderPublishActive},
    {"senderSend", &AppLocalizationTexts::senderSend},
    {"senderSendCcTooltip", &AppLocalizationTexts::senderSendCcTooltip},
    {"senderSendFile", &AppLocalizationTexts::senderSendFile},
    {"senderSendFileTooltip", &AppLocalizationTexts::senderSendFileTooltip},
    {"senderSendFailed", &AppLocalizationTexts::senderSendFailed},
    {"senderSendNoteTooltip", &AppLocalizationTexts::senderSendNoteTooltip},
    {"senderSendPitchTooltip", &AppLocalizationTexts::senderSendPitchTooltip},
    {"senderSendProgramTooltip", &AppLocalizationTexts::senderSendProgramTooltip},
    {"senderSendSysexTooltip", &AppLocalizationTexts::senderSendSysexTooltip},
    {"senderSendTo", &AppLocalizationTexts::senderSendTo},
    {"senderSource", &AppLocalizationTexts::senderSource},
    {"senderSubtitle", &AppLocalizationTexts::senderSubtitle},
    {"senderSysexFrame", &AppLocalizationTexts::senderSysexFrame},
    {"senderSysexHelp", &AppLocalizationTexts::senderSysexHelp},
    {"senderSysexInvalid", &AppLocalizationTexts::senderSysexInvalid},
    {"senderSysexTooLong", &AppLocalizationTexts::senderSysexTooLong},
    {"senderValue", &AppLocalizationTexts::senderValue},
    {"senderVelocity", &AppLocalizationTexts::senderVelocity},
    {"supportContactUnavailable", &AppLocalizationTexts::supportContactUnavailable},
    {"supportHelp", &AppLocalizationTexts::supportHelp},
    {"supportHelpOpened", &AppLocalizationTexts::supportHelpOpened},
    {"supportHelpTooltip", &AppLocalizationTexts::supportHelpTooltip},
    {"supportIntro", &AppLocalizationTexts::supportIntro},
    {"supportLogExtended", &AppLocalizationTexts::supportLogExtended},
    {"supportLogExtendedHint", &AppLocalizationTexts::supportLogExtendedHint},
    {"supportLogLevel", &AppLocalizationTexts::supportLogLevel},
    {"supportLogLevelSet", &AppLocalizationTexts::supportLogLevelSet},
    {"supportLogLevelTooltip", &AppLocalizationTexts::supportLogLevelTooltip},
    {"supportLogOff", &AppLocalizationTexts::supportLogOff},
    {"supportLogOffHint", &AppLocalizationTexts::supportLogOffHint},
    {"supportLogOn", &AppLocalizationTexts::supportLogOn},
    {"supportLogOnHint", &AppLocalizationTexts::supportLogOnHint},
    {"supportReport", &AppLocalizationTexts::supportReport},
    {"supportReportFailed", &AppLocalizationTexts::supportReportFailed},
    {"supportReportOpened", &AppLocalizationTexts::supportReportOpened},
    {"supportReportTooltip", &AppLocalizationTexts::supportReportTooltip},
    {"supportTitle", &AppLocalizationTexts::supportTitle},
};
// A member added to the texts but not listed above would escape every check.
static_assert(sizeof(AppLocalizationTexts) == std::size(kKeys) * sizeof(L10nText));

const char kScopeProperty[] = "tonoscopeL10nLanguage";

const std::deque<AppLocalizations> &catalogues()
{
    static const std::deque<AppLocalizations> all = [] {
        std::deque<AppLocalizations> list;
        for (const RegisteredLanguage &language : registeredLanguages())
            list.emplace_back(QString::fromLatin1(language.code), *language.appTexts);
        return list;
    }();
    return all;
}
} // namespace

AppLocalizations::AppLocalizations(QString localeName, const AppLocalizationTexts &texts)
    : _localeName(std::move(localeName)), _texts(&texts)
{
}

const AppLocalizations &AppLocalizations::forLanguage(QStringView code)
{
    for (const AppLocalizations &catalogue : catalogues()) {
        if (catalogue.localeName() == code)
            return catalogue;
    }
    return fallback();
}

const AppLocalizations &AppLocalizations::fallback()
{
    static const AppLocalizations english(QStringLiteral("en"), appLocalizationTextsEn);
    return english;
}

std::span<const AppTextKey> AppLocalizations::keys()
{
    return kKeys;
}

QString AppLocalizations::_text(const L10nText &text)
{
    return QString::fromUtf8(text.utf8());
}

// One pass over the template, so a value that itself contains "{name}" stays as it is.
QString AppLocalizations::_fill(const L10nText &text,
                                std::initializer_list<std::pair<QStringView, QString>> values)
{
    const QString pattern = _text(text);
    QString result;
    result.reserve(pattern.size() + 16);
    qsizetype pos = 0;
    while (pos < pattern.size()) {
        const qsizetype open = pattern.indexOf(u'{', pos);
        const qsizetype close = open < 0 ? -1 : pattern.indexOf(u'}', open + 1);
        if (close < 0) {
            result += QStringView(pattern).mid(pos);
            break;
        }
        result += QStringView(pattern).mid(pos, open - pos);
        const QStringView name = QStringView(pattern).mid(open + 1, close - open - 1);
        const auto value = std::find_if(values.begin(), values.end(),
                                        [&](const auto &entry) { return entry.first == name; });
        if (value != values.end())
            result += value->second;
        else
            result += QStringView(pattern).mid(open, close - open + 1);
        pos = close + 1;
    }
    return result;
}

const L10nText &AppLocalizations::_plural(const L10nText &one, const L10nText &other, qint64 count) const
{
    return pluralCategory(_localeName, count) == PluralCategory::one && !one.isNull() ? one : other;
}

QString AppLocalizations::routingCount(qint64 count) const
{
    const QString number = QString::number(count);
    switch (pluralCategory(_localeName, count)) {
    case PluralCategory::zero:
        return _fill(_texts->routingCountZero, {{u"count", number}});
    case PluralCategory::one:
        if (!_texts->routingCountOne.isNull())
            return _fill(_texts->routingCountOne, {{u"count", number}});
        break;
    case PluralCategory::other:
        break;
    }
    return _fill(_texts->routingCountOther, {{u"count", number}});
}

QString AppLocalizations::aboutLinkFailed(const QString &error) const
{
    return _fill(_texts->aboutLinkFailed, {{u"error", error}});
}

QString AppLocalizations::aboutTagline(const QString &backend) const
{
    return _fill(_texts->aboutTagline, {{u"backend", backend}});
}

QString AppLocalizations::aboutVersion(const QString &version) const
{
    return _fill(_texts->aboutVersion, {{u"version", version}});
}

QString AppLocalizations::devicesSummary(qint64 inConnected, qint64 inTotal, qint64 outConnected, qint64 outTotal) const
{
    return _fill(_texts->devicesSummary, {{u"inConnected", QString::number(inConnected)}, {u"inTotal", QString::number(inTotal)}, {u"outConnected", QString::number(outConnected)}, {u"outTotal", QString::number(outTotal)}});
}

QString AppLocalizations::keyboardOctaveShift(const QString &shift) const
{
    return _fill(_texts->keyboardOctaveShift, {{u"shift", shift}});
}

QString AppLocalizations::monitorActiveNotes(qint64 count) const
{
    return _fill(_plural(_texts->monitorActiveNotesOne, _texts->monitorActiveNotes, count),
                 {{u"count", QString::number(count)}});
}

QString AppLocalizations::monitorChannelTooltip(qint64 channel) const
{
    return _fill(_texts->monitorChannelTooltip, {{u"channel", QString::number(channel)}});
}

QString AppLocalizations::monitorFilterBy(const QString &column) const
{
    return _fill(_texts->monitorFilterBy, {{u"column", column}});
}

QString AppLocalizations::monitorFiltersActive(qint64 count) const
{
    return _fill(_texts->monitorFiltersActive, {{u"count", QString::number(count)}});
}

QString AppLocalizations::monitorNoEventsFiltered(qint64 total) const
{
    return _fill(_texts->monitorNoEventsFiltered, {{u"total", QString::number(total)}});
}

QString AppLocalizations::monitorOpenFailed(const QString &error) const
{
    return _fill(_texts->monitorOpenFailed, {{u"error", error}});
}

QString AppLocalizations::monitorPanicSent(qint64 count) const
{
    return _fill(_plural(_texts->monitorPanicSentOne, _texts->monitorPanicSent, count),
                 {{u"count", QString::number(count)}});
}

QString AppLocalizations::monitorSaveFailed(const QString &error) const
{
    return _fill(_texts->monitorSaveFailed, {{u"error", error}});
}

QString AppLocalizations::monitorSaved(const QString &path) const
{
    return _fill(_texts->monitorSaved, {{u"path", path}});
}

QString AppLocalizations::monitorSaving(const QString &path, int percent) const
{
    return _fill(_texts->monitorSaving, {{u"path", path}, {u"percent", QString::number(percent)}});
}

QString AppLocalizations::monitorStats(qint64 received, qint64 dropped, qint64 notes) const
{
    return _fill(_texts->monitorStats, {{u"received", QString::number(received)}, {u"dropped", QString::number(dropped)}, {u"notes", QString::number(notes)}});
}

QString AppLocalizations::monitorStatsFiltered(qint64 shown, qint64 total) const
{
    return _fill(_texts->monitorStatsFiltered, {{u"shown", QString::number(shown)}, {u"total", QString::number(total)}});
}

QString AppLocalizations::monitorMeaningBarBeat(qint64 bar, qint64 beat) const
{
    return _fill(_texts->monitorMeaningBarBeat, {{u"bar", QString::number(bar)}, {u"beat", QString::number(beat)}});
}

QString AppLocalizations::monitorMeaningIdentity(const QString &family, const QString &model,
                                                 const QString &version) const
{
    return _fill(_texts->monitorMeaningIdentity, {{u"family", family}, {u"model", model}, {u"version", version}});
}

QString AppLocalizations::monitorViewingFile(const QString &name, qint64 count) const
{
    return _fill(_plural(_texts->monitorViewingFileOne, _texts->monitorViewingFile, count),
                 {{u"name", name}, {u"count", QString::number(count)}});
}

QString AppLocalizations::prefsSaveFailed(const QString &error) const
{
    return _fill(_texts->prefsSaveFailed, {{u"error", error}});
}

QString AppLocalizations::routingTranspose(qint64 semitones) const
{
    return _fill(_texts->routingTranspose, {{u"semitones", QString::number(semitones)}});
}

QString AppLocalizations::senderMidiSourceError(const QString &error) const
{
    return _fill(_texts->senderMidiSourceError, {{u"error", error}});
}

QString AppLocalizations::senderSysexInvalid(const QString &token) const
{
    return _fill(_texts->senderSysexInvalid, {{u"token", token}});
}

QString AppLocalizations::senderSysexTooLong(qint64 count, qint64 limit) const
{
    return _fill(_texts->senderSysexTooLong, {{u"count", QString::number(count)}, {u"limit", QString::number(limit)}});
}

QString AppLocalizations::supportContactUnavailable(const QString &error) const
{
    return _fill(_texts->supportContactUnavailable, {{u"error", error}});
}

QString AppLocalizations::supportLogLevelSet(const QString &level) const
{
    return _fill(_texts->supportLogLevelSet, {{u"level", level}});
}

QString AppLocalizations::supportReportFailed(const QString &error) const
{
    return _fill(_texts->supportReportFailed, {{u"error", error}});
}

void setL10nScope(QObject *root, QStringView code)
{
    root->setProperty(kScopeProperty, code.toString());
}

const AppLocalizations &l10n(const QObject *context)
{
    for (const QObject *object = context; object; object = object->parent()) {
        const QVariant code = object->property(kScopeProperty);
        if (code.isValid())
            return AppLocalizations::forLanguage(code.toString());
    }
    return AppLocalizations::fallback();
}

QString AppLocalizations::routingSummaryChannels(const QString &channels) const
{
    return _fill(_texts->routingSummaryChannels, {{u"channels", channels}});
}

QString AppLocalizations::routingSummaryOnly(const QString &types) const
{
    return _fill(_texts->routingSummaryOnly, {{u"types", types}});
}

QString AppLocalizations::routingSummaryVelocity(const QString &velocity) const
{
    return _fill(_texts->routingSummaryVelocity, {{u"velocity", velocity}});
}

QString AppLocalizations::senderFileInterrupted(qint64 start, qint64 offset) const
{
    return _fill(_texts->senderFileInterrupted, {{u"start", QString::number(start)}, {u"offset", QString::number(offset)}});
}

QString AppLocalizations::senderFileOutside(qint64 offset) const
{
    return _fill(_texts->senderFileOutside, {{u"offset", QString::number(offset)}});
}

QString AppLocalizations::senderFileProgress(qint64 sent, qint64 total) const
{
    return _fill(_texts->senderFileProgress, {{u"sent", QString::number(sent)}, {u"total", QString::number(total)}});
}

QString AppLocalizations::senderFileTruncated(qint64 offset) const
{
    return _fill(_texts->senderFileTruncated, {{u"offset", QString::number(offset)}});
}

QString AppLocalizations::senderFileUnreadable(const QString &error) const
{
    return _fill(_texts->senderFileUnreadable, {{u"error", error}});
}

QString AppLocalizations::refusalPortGone(const QString &port) const
{
    return _fill(_texts->refusalPortGone, {{u"port", port}});
}

QString AppLocalizations::refusalPortUnknown(const QString &port) const
{
    return _fill(_texts->refusalPortUnknown, {{u"port", port}});
}

QString AppLocalizations::refusalRouteExists(const QString &from, const QString &to) const
{
    return _fill(_texts->refusalRouteExists, {{u"from", from}, {u"to", to}});
}

QString AppLocalizations::refusalRouteLoop(const QString &from, const QString &to) const
{
    return _fill(_texts->refusalRouteLoop, {{u"from", from}, {u"to", to}});
}

QString AppLocalizations::refusalTooLong(qint64 size, qint64 limit) const
{
    return _fill(_texts->refusalTooLong, {{u"size", QString::number(size)}, {u"limit", QString::number(limit)}});
}

QString AppLocalizations::senderSendFailed(const QString &reason) const
{
    return _fill(_texts->senderSendFailed, {{u"reason", reason}});
}
