#pragma once
// The texts the Sender shows beside its controls.
#include <QString>

// A row label without one trailing colon (":" or the full-width "：") and the
// white space after it: "Send to:" reads "Send to".
QString withoutTrailingColon(const QString &label);
// "C4  (60)": the note's name with note 60 as C4, then its number.
QString senderNoteItem(int note);
// "CC 7 · Volume", or "CC 3" for a controller without a proper name.
QString senderControllerItem(int controller);
// A slider's value rounded to an integer; with `signedPlus`, 1 and more carry
// a leading "+".
QString senderValueText(double value, bool signedPlus = false);
