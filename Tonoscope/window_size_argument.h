#pragma once
// The "--window-size=WxH" launch argument: only the first one counts; the text
// after the prefix is split at every lower-case "x", empty pieces and pieces
// that are not numbers are dropped, and exactly two numbers make a size.
#include <QSizeF>
#include <QStringList>

#include <optional>

std::optional<QSizeF> windowSizeArgument(const QStringList &arguments);

// The launch arguments the UI library gets: those that begin with "--", in order.
QStringList forwardedArguments(const QStringList &arguments);
