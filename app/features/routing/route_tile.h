#pragma once
// One route in the Routing panel: a route icon (accent while enabled, the
// outline colour while off), "source → target" with a line that sums up the
// route's options when it has any, the reason when the engine switched it off
// by itself, an edit button for the options, an on/off switch and a delete button.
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
        QString summary; // what the options do; empty for a route without options
        QString editTooltip;
        QString toggleTooltip;
        QString deleteTooltip;
        QString halted; // why the engine switched the route off; empty for none
    };

    RouteTile(const RouteInfo &route, const QString &names, const Texts &texts, std::function<void()> onEdit,
              std::function<void(bool)> onToggle, std::function<void()> onDelete, QWidget *parent = nullptr);

    const RouteInfo &route() const { return _route; }
    IconView *icon() const { return _icon; }
    ThemedLabel *namesLabel() const { return _names; }
    ThemedLabel *summaryLabel() const { return _summary; }
    ThemedLabel *haltedLabel() const { return _halted; }
    IconButton *editButton() const { return _edit; }
    ToggleSwitch *toggle() const { return _toggle; }
    IconButton *deleteButton() const { return _delete; }

private:
    void restyle();

    RouteInfo _route;
    IconView *_icon;
    ThemedLabel *_names;
    ThemedLabel *_summary = nullptr;
    ThemedLabel *_halted = nullptr;
    IconButton *_edit;
    ToggleSwitch *_toggle;
    IconButton *_delete;
};
