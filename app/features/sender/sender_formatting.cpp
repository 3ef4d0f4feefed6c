/*
 * Formats the Sender panel's texts: labels lose one trailing colon, notes and controllers pair a
 * name with their number, and slider values are rounded with an optional plus sign.
 */
#include "sender_formatting.h"

#include "core/midi/midi_display.h"

#include <QRegularExpression>

#include <cmath>

QString withoutTrailingColon(const QString &label)
{
    static const QRegularExpression trailingColon(QStringLiteral("[:\uFF1A]\\s*$"),
                                                  QRegularExpression::UseUnicodePropertiesOption);
    QString text = label;
    return text.remove(trailingColon);
}

QString senderNoteItem(int note)
{
    return noteName(note, false) + QStringLiteral("  (") + QString::number(note) + QLatin1Char(')');
}

QString senderControllerItem(int controller)
{
    const QString plain = QStringLiteral("CC ") + QString::number(controller);
    const QString name = ccName(controller);
    // A name equal to the plain "CC n" means no proper name, so no suffix is added.
    return name == plain ? plain : plain + QStringLiteral(" · ") + name;
}

QString senderValueText(double value, bool signedPlus)
{
    // lround rounds halves away from zero: 0.5 gives "+1" with signedPlus and −0.5 gives "-1".
    const auto rounded = static_cast<long>(std::lround(value));
    return (signedPlus && rounded >= 1 ? QStringLiteral("+") : QString()) + QString::number(rounded);
}
