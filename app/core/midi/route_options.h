#pragma once
// What a route does to the messages it forwards besides transposing them: which
// message types and channels it passes, the one channel it moves channel messages to,
// and the velocity it gives Note On. The default passes everything unchanged.
//
// The text forms are what `tonoscope-cli route` takes and what the preferences store:
// types "note,cc,program,pitchbend,aftertouch,sysex,clock,system", channels
// "1-4,10", velocity "100" (fixed) or "80%".
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The eight message types in the order of the Monitor's type chips.
enum class RouteType { note, cc, program, pitchBend, aftertouch, sysex, clock, system };
inline constexpr std::array<RouteType, 8> allRouteTypeList{
    RouteType::note,       RouteType::cc,    RouteType::program, RouteType::pitchBend,
    RouteType::aftertouch, RouteType::sysex, RouteType::clock,   RouteType::system};

enum class RouteVelocityMode { asPlayed, fixed, percent };

struct RouteOptions {
    static constexpr std::uint8_t allTypes = 0xFF;
    static constexpr std::uint16_t allChannels = 0xFFFF;

    std::uint8_t types = allTypes;          // bit per RouteType
    std::uint16_t channels = allChannels;   // bit n passes channel n + 1
    int toChannel = 0;                      // 1–16; 0 keeps each message's channel
    RouteVelocityMode velocityMode = RouteVelocityMode::asPlayed;
    int velocity = 100;                     // fixed: 1–127; percent: 1–200

    bool passes(RouteType type) const { return (types & typeBit(type)) != 0; }
    bool passesChannel(int channel) const { return (channels & (1u << (channel - 1))) != 0; }
    static std::uint8_t typeBit(RouteType type) { return std::uint8_t(1u << int(type)); }
    bool isPlain() const { return *this == RouteOptions{}; }
    bool operator==(const RouteOptions &) const = default;
};

inline constexpr int minRouteTranspose = -48;
inline constexpr int maxRouteTranspose = 48;

// The name a type has in the text forms: "note", "cc", "program", "pitchbend", …
QString routeTypeName(RouteType type);

// "note,cc" for the types passed; "" when none passes.
QString routeTypesText(std::uint8_t types);
// Names separated by commas, in any case; "pc" and "pb" stand for program and
// pitchbend, "notes" for note. Nothing for an unknown name or an empty list.
std::optional<std::uint8_t> parseRouteTypes(QStringView text);

// "1-4,10": runs of three or more channels joined by a hyphen. "" when none passes.
QString routeChannelsText(std::uint16_t channels);
// Channels 1–16 and ranges "a-b", separated by commas. Nothing for anything else or an
// empty list.
std::optional<std::uint16_t> parseRouteChannels(QStringView text);

// "100" for a fixed velocity, "80%" for a percentage, "" when played as it came.
QString routeVelocityText(const RouteOptions &options);
// Sets the velocity of `options` from "N" (1–127) or "N%" (1–200); false otherwise.
bool parseRouteVelocity(QStringView text, RouteOptions &options);

// The range problems of options made elsewhere (a preferences file, a command line),
// or an empty text when the engine takes them.
QString routeOptionsProblem(int transpose, const RouteOptions &options);
