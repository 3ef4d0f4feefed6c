#pragma once
// One port in the Devices panel: link icon, name, what an own port is ("loopback",
// "virtual source"), a Connected /
// Off pill and, for loopbacks this panel made, a delete button. The whole row
// toggles the port; its tooltip (after 600 ms) says what a click will do.
#include "core/midi/midi_records.h"

#include <QWidget>

#include <functional>

class HoverRow;
class IconButton;
class IconView;
class StatusPill;
class ThemedLabel;

class PortTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int toolTipDelayMs = 600;
    static constexpr double minHeight = 44;

    struct Texts {
        // virtualTag: what the port is when it is one of the engine's own.
        QString connected, off, virtualTag, connect, disconnect, deleteLoopback;
    };

    // Without onDelete the row has no delete button; with reserveDeleteSlot it
    // keeps the button's room empty, so pills line up with rows that have one.
    PortTile(const PortInfo &port, bool connected, const Texts &texts, std::function<void()> onToggle,
             std::function<void()> onDelete, bool reserveDeleteSlot = false, QWidget *parent = nullptr);

    const PortInfo &port() const { return _port; }
    bool isConnected() const { return _connected; }
    void setConnected(bool connected);

    HoverRow *row() const { return _row; }
    IconView *linkIcon() const { return _link; }
    ThemedLabel *nameLabel() const { return _name; }
    ThemedLabel *virtualTag() const { return _virtualTag; }
    StatusPill *pill() const { return _pill; }
    IconButton *deleteButton() const { return _delete; }

private:
    void restyle();

    PortInfo _port;
    bool _connected;
    Texts _texts;
    HoverRow *_row;
    QWidget *_content;
    IconView *_link;
    ThemedLabel *_name;
    ThemedLabel *_virtualTag = nullptr;
    QWidget *_pillSlot;
    StatusPill *_pill;
    IconButton *_delete = nullptr;
};
