#pragma once
// Counts "the application became active" reports; panels reload their port
// lists on every change.
#include <QObject>

class PortChangeNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    int value() const { return _value; }
    void increment()
    {
        ++_value;
        emit changed(_value);
    }

signals:
    void changed(int value);

private:
    int _value = 0;
};
