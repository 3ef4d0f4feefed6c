#pragma once
// The texts of one language of the catalogue: one member per key, filled by one
// unit per language (app_localizations_<code>.cpp). The members have no default,
// so a language unit that leaves a key out does not compile. Designated
// initialisers must follow the order below; copying the English unit keeps it.
//
// Placeholders are written as {name}; the comment after a member lists the ones
// that text must contain, each exactly once and with the English name.
#include "l10n/l10n_text.h"

struct AppLocalizationTexts
{
    L10nText aboutBackendBuiltin; // the MIDI system of the tagline when only our own ports exist
    L10nText aboutLicense;
    L10nText aboutLinkFailed; // {error}
    L10nText aboutOpenSource;
    L10nText aboutPrivacy;
    L10nText aboutTagline; // {backend} — the MIDI system in use, e.g. "ALSA"
    L10nText aboutVersion; // {version} — the word, then the version
    L10nText aboutWebsite; // the maker's web domain: identical in every language
    L10nText devicesAccessJackAway; // the engine runs on JACK and its server is away
    L10nText devicesAccessNoPermission; // the ALSA sequencer exists, but this user may not open it
    L10nText devicesAccessNoSystem; // neither the ALSA sequencer nor a JACK server answers
    L10nText devicesAutoConnect;
    L10nText devicesAutoInLabel;
    L10nText devicesAutoInTooltip;
    L10nText devicesAutoOutLabel;
    L10nText devicesAutoOutTooltip;
    L10nText devicesConnect;
    L10nText devicesConnected;
    L10nText devicesCreateLoopback;
    L10nText devicesCreateLoopbackTooltip;
    L10nText devicesDeleteLoopback;
    L10nText devicesDisconnect;
    L10nText devicesInputs;
    L10nText devicesNoInputs;
    L10nText devicesNoOutputs;
    L10nText devicesOff;
    L10nText devicesOutputs;
    L10nText devicesRefresh;
    L10nText devicesRefreshTooltip;
    L10nText devicesSubtitle;
    L10nText devicesSummary; // {inConnected}, {inTotal}, {outConnected}, {outTotal}
    L10nText devicesVirtual;
    L10nText errorBody;
    L10nText errorTitle;
    L10nText keyboardChooseOutput;
    L10nText keyboardClose;
    L10nText keyboardCloseTargetTooltip;
    L10nText keyboardComputerOff;
    L10nText keyboardComputerOn;
    L10nText keyboardMidiTarget;
    L10nText keyboardNoOutputs;
    L10nText keyboardNoTarget;
    L10nText keyboardOctaveHint;
    L10nText keyboardOctaveShift; // {shift} — arrives signed ("+1"); ja and zh use full-width parentheses
    L10nText keyboardRefreshConnected;
    L10nText keyboardRefreshOutputs;
    L10nText keyboardTitle;
    L10nText monitorActiveNotes; // {count}
    L10nText monitorActiveNotesOne; // the form for exactly 1; nullptr in ja, ko and zh (no "one" form)
    L10nText monitorChannelTooltip; // {channel}
    L10nText monitorChannels;
    L10nText monitorChannelsTooltip;
    L10nText monitorClear;
    L10nText monitorClearTooltip;
    L10nText monitorCloseDetail;
    L10nText monitorCloseFile;
    L10nText monitorCloseFileTooltip;
    L10nText monitorColChannel;
    L10nText monitorColDestination;
    L10nText monitorColDetails;
    L10nText monitorColHex;
    L10nText monitorColTime;
    L10nText monitorColType;
    L10nText monitorCopied;
    L10nText monitorCopy;
    L10nText monitorCopyHex;
    L10nText monitorEvents;
    L10nText monitorEventsTooltip;
    L10nText monitorFilter;
    L10nText monitorFilterAll;
    L10nText monitorFilterBy; // {column}
    L10nText monitorFiltersActive; // {count}
    L10nText monitorFreeze;
    L10nText monitorFreezeTooltip;
    L10nText monitorHexTooltip;
    L10nText monitorLive;
    L10nText monitorLiveToggle;
    L10nText monitorMeaning; // the label of the detail pane's line that says what a message meant
    L10nText monitorMeaningBarBeat; // {bar}, {beat} — a song position in 4/4
    L10nText monitorMeaningIdentity; // {family}, {model}, {version} — the numbers of an identity reply
    L10nText monitorMeaningNotSelected; // follows "RPN/NRPN": a data entry with no parameter selected
    L10nText monitorNoActiveNotes;
    L10nText monitorNoData;
    L10nText monitorNoEvents;
    L10nText monitorNoEventsFiltered; // {total}
    L10nText monitorNothingToSave;
    L10nText monitorOpenFailed; // {error}
    L10nText monitorOpenTooltip;
    L10nText monitorPanic;
    L10nText monitorPanicSent; // {count}
    L10nText monitorPanicSentOne; // the form for exactly 1; nullptr in ja, ko and zh (no "one" form)
    L10nText monitorPanicTooltip;
    L10nText monitorResetFilters;
    L10nText monitorResumeTooltip;
    L10nText monitorSaveCsv;
    L10nText monitorSaveFailed; // {error}
    L10nText monitorSaveLog;
    L10nText monitorSaveSysex;
    L10nText monitorSaveTooltip;
    L10nText monitorSaved; // {path}
    L10nText monitorSaving; // {path}, {percent} — a large file being written, shown until it is saved
    L10nText monitorSearchHint;
    L10nText monitorStats; // {received}, {dropped}, {notes}
    L10nText monitorStatsFiltered; // {shown}, {total} — must begin with " · ": it is appended to monitorStats
    L10nText monitorSubtitle;
    L10nText monitorToggleFilters;
    L10nText monitorTypeNote;
    L10nText monitorTypePitch;
    L10nText monitorUnfreeze;
    L10nText monitorViewingFile; // {name}, {count}
    L10nText monitorViewingFileOne; // the form for exactly 1; nullptr in ja, ko and zh (no "one" form)
    L10nText monitorWaiting;
    L10nText navDevices;
    L10nText navMonitor;
    L10nText navRouting;
    L10nText navSender;
    L10nText portRoleLoopback; // tag of a port that is a side of one of our loopbacks
    L10nText portRoleSource; // tag of our published virtual source
    L10nText prefsCloseTooltip;
    L10nText prefsColorCode;
    L10nText prefsColorCodeTooltip;
    L10nText prefsCompact;
    L10nText prefsCompactTooltip;
    L10nText prefsDelta; // the switch of the Δ column
    L10nText prefsDeltaTooltip;
    L10nText prefsGroupColumns;
    L10nText prefsGroupLook;
    L10nText prefsGroupMidi;
    L10nText prefsHex;
    L10nText prefsHexTooltip;
    L10nText prefsLanguage;
    L10nText prefsLanguageSystem;
    L10nText prefsLanguageTooltip;
    L10nText prefsMiddleC;
    L10nText prefsMiddleCHelp;
    L10nText prefsOk;
    L10nText prefsProgramNumbers;
    L10nText prefsSaveFailed; // {error}
    L10nText prefsSeq;
    L10nText prefsSeqTooltip;
    L10nText prefsShowTime;
    L10nText prefsShowTimeTooltip;
    L10nText prefsTabAbout;
    L10nText prefsTabGeneral;
    L10nText prefsTabMonitor;
    L10nText prefsTabSupport;
    L10nText prefsTextSize;
    L10nText prefsTextSizeTooltip;
    L10nText prefsTheme;
    L10nText prefsThemeDark;
    L10nText prefsThemeLight;
    L10nText prefsThemeSystem;
    L10nText prefsThemeTooltip;
    L10nText prefsUiMode;
    L10nText prefsUiModeAdvanced;
    L10nText prefsUiModeAdvancedHint;
    L10nText prefsUiModeSimple;
    L10nText prefsUiModeSimpleHint;
    L10nText prefsUiModeTooltip;
    L10nText prefsUiScale;
    L10nText prefsUiScaleTooltip;
    L10nText promoAppStore;
    L10nText promoAppStoreTooltip;
    L10nText promoBody;
    L10nText promoHeadline;
    L10nText promoRailLabel; // product name: identical in every language
    L10nText promoRailTooltip;
    L10nText promoTitle;
    L10nText promoWebsite;
    L10nText promoWebsiteTooltip; // "Open chordnest.app" in your language; keep the domain as it is
    L10nText refusalNoServer; // the engine cannot work while its JACK server is away
    L10nText refusalPortGone; // {port} — a port name
    L10nText refusalPortUnknown; // {port} — a port name or id
    L10nText refusalRouteExists; // {from} {to} — port names
    L10nText refusalRouteLoop; // {from} {to} — port names
    L10nText refusalTooLong; // {size} {limit} — byte counts
    L10nText routingActive;
    L10nText routingAdd;
    L10nText routingAddTooltip;
    L10nText routingCountZero; // count 0; no placeholder needed
    L10nText routingCountOne; // {count} or a literal "1"; nullptr in ja, ko and zh (no "one" form)
    L10nText routingCountOther; // {count}
    L10nText routingDeleteTooltip;
    L10nText routingEditCancel;
    L10nText routingEditChannels;
    L10nText routingEditDone;
    L10nText routingEditKeepChannel; // the "Send on channel" choice that keeps each message's channel
    L10nText routingEditTitle;
    L10nText routingEditToChannel;
    L10nText routingEditTooltip;
    L10nText routingEditTranspose;
    L10nText routingEditTypes;
    L10nText routingEditVelocity;
    L10nText routingEditVelocityAsPlayed;
    L10nText routingEditVelocityFixed;
    L10nText routingEditVelocityPercent;
    L10nText routingEmpty;
    L10nText routingHaltedFeedback; // why the engine switched a route off by itself
    L10nText routingHelp;
    L10nText routingNew;
    L10nText routingSource;
    L10nText routingSourceTooltip;
    L10nText routingSubtitle;
    L10nText routingSummaryAllChannels; // before " → N" when every channel passes
    L10nText routingSummaryChannels; // {channels}: "1–4, 10"
    L10nText routingSummaryNothing; // no message type passes
    L10nText routingSummaryOnly; // {types}: the type chips' labels, "Note, CC"
    L10nText routingSummaryVelocity; // {velocity}: "100" or "80 %"
    L10nText routingTarget;
    L10nText routingTargetTooltip;
    L10nText routingToggleTooltip;
    L10nText routingTranspose; // {semitones}
    L10nText senderCcTooltip;
    L10nText senderChannel;
    L10nText senderChannelTooltip;
    L10nText senderController;
    L10nText senderFileCancel;
    L10nText senderFileEmpty;
    L10nText senderFileGap; // label of the pause after each message, in ms
    L10nText senderFileGapTooltip;
    L10nText senderFileInterrupted; // {start}, {offset}: byte offsets in the file
    L10nText senderFileOutside; // {offset}: a byte offset in the file
    L10nText senderFileProgress; // {sent}, {total}
    L10nText senderFileTruncated; // {offset}: where the unfinished message starts
    L10nText senderFileUnreadable; // {error}
    L10nText senderMidiSourceError; // {error}
    L10nText senderNote;
    L10nText senderOutputTooltip;
    L10nText senderPanicTooltip; // the Sender's and the keyboard window's Panic
    L10nText senderPitchCenterTooltip;
    L10nText senderPitchTooltip;
    L10nText senderProgram;
    L10nText senderProgramTooltip;
    L10nText senderPublish;
    L10nText senderPublishActive;
    L10nText senderSend;
    L10nText senderSendCcTooltip;
    L10nText senderSendFile;
    L10nText senderSendFileTooltip;
    L10nText senderSendFailed; // {reason} — why a message from the Sender or the keyboard was not sent
    L10nText senderSendNoteTooltip;
    L10nText senderSendPitchTooltip;
    L10nText senderSendProgramTooltip;
    L10nText senderSendSysexTooltip;
    L10nText senderSendTo;
    L10nText senderSource;
    L10nText senderSubtitle;
    L10nText senderSysexFrame;
    L10nText senderSysexHelp;
    L10nText senderSysexInvalid; // {token}
    L10nText senderSysexTooLong; // {count} {limit}
    L10nText senderValue;
    L10nText senderVelocity;
    L10nText supportContactUnavailable; // {error}
    L10nText supportHelp;
    L10nText supportHelpOpened;
    L10nText supportHelpTooltip;
    L10nText supportIntro;
    L10nText supportLogExtended;
    L10nText supportLogExtendedHint;
    L10nText supportLogLevel;
    L10nText supportLogLevelSet; // {level}
    L10nText supportLogLevelTooltip;
    L10nText supportLogOff;
    L10nText supportLogOffHint;
    L10nText supportLogOn;
    L10nText supportLogOnHint;
    L10nText supportReport;
    L10nText supportReportFailed; // {error}
    L10nText supportReportOpened;
    L10nText supportReportTooltip;
    L10nText supportTitle;
};

// One definition per registered language, in app_localizations_<code>.cpp.
extern const AppLocalizationTexts appLocalizationTextsDe;
extern const AppLocalizationTexts appLocalizationTextsEn;
extern const AppLocalizationTexts appLocalizationTextsEs;
extern const AppLocalizationTexts appLocalizationTextsFr;
extern const AppLocalizationTexts appLocalizationTextsIt;
extern const AppLocalizationTexts appLocalizationTextsJa;
extern const AppLocalizationTexts appLocalizationTextsKo;
extern const AppLocalizationTexts appLocalizationTextsNl;
extern const AppLocalizationTexts appLocalizationTextsPt;
extern const AppLocalizationTexts appLocalizationTextsSv;
extern const AppLocalizationTexts appLocalizationTextsZh;
