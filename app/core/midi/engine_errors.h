#pragma once
// Errors of engine calls. Every engine failure reaches callers as EngineError
// carrying the engine's own text; a misuse of the binding (calling before it
// was made, binding twice) is a StateError.
#include "core/diagnostics/traced_error.h"

#include <QString>

#include <stdexcept>
#include <string>

class EngineError : public std::runtime_error, public TracedError
{
public:
    explicit EngineError(const QString &text) : std::runtime_error(text.toStdString()), _text(text) {}
    QString text() const { return _text; }

private:
    QString _text;
};

// The engine reported an internal panic while serving the call.
class EnginePanicError : public EngineError
{
public:
    using EngineError::EngineError;
};

class StateError : public std::logic_error, public TracedError
{
public:
    explicit StateError(const QString &text) : std::logic_error(text.toStdString()) {}
};

// The text a screen shows or logs for any exception.
inline QString errorText(const std::exception &error)
{
    if (const auto *engine = dynamic_cast<const EngineError *>(&error))
        return engine->text();
    return QString::fromUtf8(error.what());
}
