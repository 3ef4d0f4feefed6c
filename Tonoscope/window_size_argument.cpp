/*
 * Reads the window size and the options to forward from the launch arguments.
 */
#include "window_size_argument.h"

std::optional<QSizeF> windowSizeArgument(const QStringList &arguments)
{
    const QLatin1StringView prefix("--window-size=");
    for (const QString &argument : arguments) {
        if (!argument.startsWith(prefix))
            continue;
        QList<double> numbers;
        for (const QString &piece : argument.mid(prefix.size()).split(QLatin1Char('x'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const double value = piece.toDouble(&ok);
            if (ok)
                numbers.append(value);
        }
        // "--window-size=800x600" gives 800×600. "800x" leaves one number and "800x600x2" leaves
        // three, so both return nothing, and no later argument is tried.
        if (numbers.size() == 2)
            return QSizeF(numbers[0], numbers[1]);
        return std::nullopt;
    }
    return std::nullopt;
}

QStringList forwardedArguments(const QStringList &arguments)
{
    QStringList forwarded;
    for (const QString &argument : arguments) {
        // Arguments without the leading dashes are dropped.
        if (argument.startsWith(QLatin1String("--")))
            forwarded.append(argument);
    }
    return forwarded;
}
