#pragma once
// Where an error was thrown. By the time a guard catches an error and logs it, the
// stack has unwound to the guard; the program's own error types therefore take the
// stack when they are made (which, for an error thrown at once, is its throw site),
// and the log shows that instead.
#include <QString>

#include <array>

class TracedError
{
public:
    // The stack where the error was made, one frame a line as stackTrace() writes it.
    QString trace() const;

protected:
    TracedError();

private:
    std::array<void *, 48> _frames{};
    int _count = 0;
};

// The stack to log with the error being handled: where it was thrown when it is a
// TracedError, the stack of the caller otherwise (and outside any handler).
QString handledErrorTrace();
