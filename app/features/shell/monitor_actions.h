#pragma once
// The monitor's commands as the shell runs them for menus and shortcuts. The
// Monitor panel fills them when it starts; until then each is empty.
#include <QString>

#include <functional>

struct MonitorActions {
    std::function<void()> saveLog, saveCsv, openLog, clear, find, copy;

    // Runs the command with that action name; unknown names and empty commands do nothing.
    void run(const QString &name) const
    {
        const std::function<void()> *command = nullptr;
        if (name == QLatin1String("saveLog")) command = &saveLog;
        else if (name == QLatin1String("saveCsv")) command = &saveCsv;
        else if (name == QLatin1String("openLog")) command = &openLog;
        else if (name == QLatin1String("clear")) command = &clear;
        else if (name == QLatin1String("find")) command = &find;
        else if (name == QLatin1String("copy")) command = &copy;
        if (command != nullptr && *command)
            (*command)();
    }
};
