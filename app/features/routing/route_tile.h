#pragma once
// One route in the Routing panel: a route icon (accent while enabled, the
// outline colour while off), "source → target" with an optional transpose
// line, the reason when the engine switched it off by itself, an on/off switch and a
// delete button.
#include "core/midi/midi_records.h"

#include <QWidget>

#include <functional>

class IconButton;
class IconView;
class ThemedLabel;
class ToggleSwitch;

class RouteTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr double minHeight = 44;

    struct Texts {
        QString transpose; // already filled with the semitones; empty for none
        QString toggleTooltip;
        QString deleteTooltip;
        QString halted; // why the engine switched the route off; empty for none
    };

    RouteTile(const RouteInfo &route, const QString &names, const Texts &texts, std::function<void(bool)> onToggle,
              std::function<void()> onDelete, QWidget *parent = nullptr);

    const RouteInfo &route() const { return _route; }
    IconView *icon() const { return _icon; }
    ThemedLabel *namesLabel() const { return _names; }
    ThemedLabel *transposeLabel() const { return _transpose; }
    ThemedLabel *haltedLabel() const { return _halted; }
    ToggleSwitch *toggle() const { return _toggle; }
    IconButton *deleteButton() const { return _delete; }

private:
    void restyle();

    RouteInfo _route;
    IconView *_icon;
    ThemedLabel *_names;
    ThemedLabel *_transpose = nullptr;
    ThemedLabel *_halted = nullptr;
    ToggleSwitch *_toggle;
    IconButton *_delete;
};
