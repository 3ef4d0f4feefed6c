#pragma once
// Turning an engine reply into the call's outcome, and engine records into the
// UI's values. Pure functions: the engine client's tests feed them bytes directly.
#include "core/midi/midi_records.h"

#include <tonoscope/wire/function_ids.h>
#include <tonoscope/wire/records.h>

#include <QByteArray>

// The success payload; throws EngineError (EnginePanicError for a panic) with
// the engine's text for failures, and for replies that do not decode.
QByteArray successPayload(tonoscope::wire::FunctionId function, const QByteArray &reply);

// Unsigned 64-bit engine counts as signed integers, 2^63 and above clamped.
std::int64_t clampToInt64(std::uint64_t value);

PortInfo toPortInfo(const tonoscope::wire::PortInfoDto &dto);
RecordedEvent toRecordedEvent(tonoscope::wire::EventDto &&dto);
RouteInfo toRouteInfo(const tonoscope::wire::RouteDto &dto);
tonoscope::wire::RouteOptionsDto toRouteOptionsDto(const RouteOptions &options);
EngineStats toEngineStats(const tonoscope::wire::StatsDto &dto);
