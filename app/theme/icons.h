#pragma once
// Icons are glyphs of the Material Icons font, loaded once at run time and
// drawn in any colour at any size. Names say what an icon means on screen,
// not what it looks like.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

enum class Icon : char32_t {
    devices = 0xe8c2,     // HDMI-input symbol: the Devices panel
    monitor = 0xef6e,     // long receipt: the Monitor panel
    send = 0xe163,        // the Sender panel, sending
    routing = 0xe97a,     // tree: the Routing panel
    eventList = 0xe8b0,   // receipt: an empty event list
    refresh = 0xe5d5,
    remove = 0xe872,      // delete a thing (route, loopback)
    clear = 0xf0ff,       // clear a list
    close = 0xe5cd,
    search = 0xe8b6,
    save = 0xe161,
    open = 0xe2c8,
    pause = 0xe034,
    play = 0xe037,
    stop = 0xe047,
    add = 0xe145,
    keyboard = 0xe312,
    piano = 0xe521,
    input = 0xe890,
    output = 0xebbe,
    cable = 0xefe6,
    connected = 0xe157,
    disconnected = 0xe16f,
    info = 0xe88f,
    error = 0xe001,
    warning = 0xe002,
    success = 0xe86c,
    check = 0xe5ca,
    copy = 0xe14d,
    exportFile = 0xe2c4,
    filter = 0xe152,
    center = 0xe3dc,       // focus on the centre: back to the middle value
    filterFilled = 0xef4f, // filters are active
    filterOff = 0xeb32,    // reset every filter
    bolt = 0xea0b,         // the live view
    tune = 0xe429,
    expand = 0xe5cf,
    collapse = 0xe5ce,
    pin = 0xf10d,
    settings = 0xe8b8,
    inbox = 0xe156,
    note = 0xe405,
    panic = 0xe8ac,
    mail = 0xe158,
    openExternal = 0xe89e,
    help = 0xe8fd,
    broadcast = 0xe1e2,
    addLink = 0xe178,     // create a loopback pair
    route = 0xeacd,       // one route between two ports
    supportAgent = 0xf0e2, // ask for help
    document = 0xe873,     // a report
    globe = 0xe894,        // a website
    privacy = 0xf0dc,
    appStore = 0xea80,     // the Apple logo: an App Store link
    themeSystem = 0xe1ab,  // automatic brightness
    themeLight = 0xe518,   // sun
    themeDark = 0xe51c,    // moon
    speed = 0xe9e4,       // velocity
    unchecked = 0xe836,   // an empty circle: a choice not taken
};

inline constexpr Icon allIcons[] = {
    Icon::devices, Icon::monitor, Icon::send, Icon::routing, Icon::eventList, Icon::refresh, Icon::remove,
    Icon::clear, Icon::close, Icon::search, Icon::save, Icon::open, Icon::pause, Icon::play, Icon::stop,
    Icon::add, Icon::keyboard, Icon::piano, Icon::input, Icon::output, Icon::cable, Icon::connected,
    Icon::disconnected, Icon::info, Icon::error, Icon::warning, Icon::success, Icon::check, Icon::copy,
    Icon::exportFile, Icon::filter, Icon::filterFilled, Icon::filterOff, Icon::bolt, Icon::tune, Icon::expand, Icon::collapse, Icon::pin, Icon::settings,
    Icon::inbox, Icon::note, Icon::panic, Icon::mail, Icon::openExternal, Icon::help, Icon::broadcast,
    Icon::addLink, Icon::route,
    Icon::supportAgent, Icon::document, Icon::globe, Icon::privacy, Icon::appStore, Icon::themeSystem,
    Icon::themeLight, Icon::themeDark, Icon::speed, Icon::unchecked, Icon::center,
};

class Icons {
public:
    // Loads the icon font on first use; false when it is not installed, in
    // which case icons draw nothing.
    static bool available();
    static QString fontPath();
    static QFont font(qreal pixelSize);
    static QString glyph(Icon icon);
    // Whether the installed font draws this icon.
    static bool hasGlyph(Icon icon);

    static QPixmap pixmap(Icon icon, int logicalSize, const QColor &color, qreal devicePixelRatio = 1.0);
    // A QIcon that renders the glyph sharply at every size Qt asks for. The
    // disabled mode uses `disabledColor`, the checked state `checkedColor`
    // (a navigation rail's selected destination); invalid colours fall back
    // to `color` (a faded one when disabled).
    static QIcon icon(Icon icon, const QColor &color, const QColor &disabledColor = QColor(),
                      const QColor &checkedColor = QColor());
};
