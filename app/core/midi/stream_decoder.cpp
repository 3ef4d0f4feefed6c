/*
 * Keeps state per source and per channel so that single MIDI messages can become readings that
 * take several messages: RPN/NRPN parameter values, 14-bit controller pairs and MTC timecode. read
 * sends Control Change to _controller, which passes parameter controllers to _parameter and pairs
 * CC 0–31 with CC 32–63. Quarter frames go to _quarterFrame, and a full-frame SysEx clears that
 * source's quarter-frame progress. _lastTimecode is shared by all sources and updated by whichever
 * source completes a timecode.
 */
#include "core/midi/stream_decoder.h"

#include "core/midi/sysex_meaning.h"

#include <algorithm>

namespace {
constexpr int dataEntryMsb = 6;
constexpr int dataEntryLsb = 38;
constexpr int dataIncrement = 96;
constexpr int dataDecrement = 97;
constexpr int nrpnLsb = 98;
constexpr int nrpnMsb = 99;
constexpr int rpnLsb = 100;
constexpr int rpnMsb = 101;
// The value 127 * 128 + 127, which is parameter MSB 127 with LSB 127.
constexpr int rpnNull = 0x3FFF;
} // namespace

// Creates a default state for a source the first time it is seen. The returned reference is used
// before any further insert into _sources.
MidiStreamDecoder::SourceState &MidiStreamDecoder::_source(QStringView source)
{
    // Looked up without copying the name; only a new source copies it.
    auto found = _sources.find(QString::fromRawData(source.data(), source.size()));
    if (found == _sources.end())
        found = _sources.insert(source.toString(), SourceState{});
    return *found;
}

void MidiStreamDecoder::reset()
{
    // Also drops the last timecode, so lastTimecode() is empty until a new one completes.
    _sources.clear();
    _lastTimecode.reset();
}

StreamReading MidiStreamDecoder::read(QStringView source, std::span<const std::uint8_t> raw, std::int64_t timeUs)
{
    if (raw.empty())
        return {};
    const std::uint8_t status = raw[0];
    // Messages shorter than their kind needs are ignored. Data bytes are masked to 7 bits, which
    // keeps a quarter frame's piece within 0–7 and so within the nibble array.
    if ((status & 0xF0) == 0xB0 && raw.size() >= 3) {
        ChannelState &channel = _source(source).channels[status & 0x0F];
        return _controller(channel, raw[1] & 0x7F, raw[2] & 0x7F, timeUs);
    }
    if (status == 0xF1 && raw.size() >= 2)
        return _quarterFrame(_source(source).quarterFrames, raw[1] & 0x7F, timeUs);
    if (status == 0xF0) {
        if (const std::optional<Timecode> time = fullFrameTimecode(raw)) {
            // A full frame sets the time outright: quarter frames under way no longer count.
            _source(source).quarterFrames = QuarterFrames{};
            _lastTimecode = LastTimecode{*time, timeUs};
        }
    }
    return {};
}

StreamReading MidiStreamDecoder::_controller(ChannelState &state, int controller, int value, std::int64_t timeUs)
{
    // CC 96–101 and data entry (CC 6 and 38) go to the parameter logic first. Without this, CC 6
    // would be stored as the MSB of a 14-bit pair.
    if (controller >= dataIncrement && controller <= rpnMsb)
        return _parameter(state, controller, value);
    if (controller == dataEntryMsb || controller == dataEntryLsb)
        return _parameter(state, controller, value);
    // For CC 0–31, the MSB and its time are stored, but no reading is given until an LSB follows.
    if (controller < 32) {
        state.controllerMsb[std::size_t(controller)] = std::int8_t(value);
        state.controllerTimeUs[std::size_t(controller)] = timeUs;
        return {};
    }
    if (controller < 64) {
        const std::size_t msb = std::size_t(controller - 32);
        // An LSB with no MSB seen yet on this channel gives nothing.
        if (state.controllerMsb[msb] < 0)
            return {};
        const std::int64_t last = state.controllerTimeUs[msb];
        // Unknown times cannot tell a pair apart, so they are read as one.
        if (timeUs != 0 && last != 0 && (timeUs - last > pairWindowUs || timeUs < last))
            return {};
        // Each paired LSB renews the window. A run of LSBs after one MSB therefore keeps pairing
        // as long as each comes within pairWindowUs of the one before.
        state.controllerTimeUs[msb] = timeUs;
        StreamReading reading;
        reading.kind = StreamReading::Kind::controller14;
        reading.width = StreamReading::Width::fine;
        reading.number = std::uint16_t(msb);
        // For example, MSB 1 on CC 7 followed by LSB 2 on CC 39 gives number 7 and value 1 * 128 +
        // 2 = 130.
        reading.value = std::uint16_t(state.controllerMsb[msb] * 128 + value);
        return reading;
    }
    // CC 64 and above, apart from 96–101, carry nothing this decoder reads.
    return {};
}

StreamReading MidiStreamDecoder::_parameter(ChannelState &state, int controller, int value)
{
    using Selected = ChannelState::Selected;
    const auto select = [&state](Selected selected, std::int16_t &part, int partValue) {
        part = std::int16_t(partValue);
        state.selected = selected;
        // A new parameter starts without a value.
        state.dataMsb = state.dataLsb = -1;
    };
    switch (controller) {
    case rpnMsb: select(Selected::rpn, state.rpnMsb, value); break;
    case rpnLsb: select(Selected::rpn, state.rpnLsb, value); break;
    case nrpnMsb: select(Selected::nrpn, state.nrpnMsb, value); break;
    case nrpnLsb: select(Selected::nrpn, state.nrpnLsb, value); break;
    default: break;
    }

    // With nothing selected, the numbers come from the NRPN fields, but complete stays false, so
    // they are not used.
    const bool registered = state.selected == Selected::rpn;
    const std::int16_t msb = registered ? state.rpnMsb : state.nrpnMsb;
    const std::int16_t lsb = registered ? state.rpnLsb : state.nrpnLsb;
    const bool complete = state.selected != Selected::none && msb >= 0 && lsb >= 0;
    const int number = complete ? msb * 128 + lsb : -1;

    StreamReading reading;
    reading.registered = registered;
    // Controllers 98–101 are the selection controllers, because 96 and 97 fall below this bound.
    if (controller >= nrpnLsb) {
        // Selecting says nothing yet, except that the null parameter ends the selection.
        if (registered && number == rpnNull && (controller == rpnMsb || controller == rpnLsb)) {
            reading.kind = StreamReading::Kind::parameterNull;
            reading.number = std::uint16_t(number);
        }
        return reading;
    }
    // Data entry or steps without a full selection, or after the null RPN, are reported as not
    // selected and leave the data bytes untouched.
    if (!complete || (registered && number == rpnNull)) {
        reading.kind = StreamReading::Kind::parameterNotSelected;
        return reading;
    }

    reading.kind = StreamReading::Kind::parameter;
    reading.number = std::uint16_t(number);
    switch (controller) {
    case dataEntryMsb:
        state.dataMsb = std::int16_t(value);
        state.dataLsb = -1;
        break;
    case dataEntryLsb:
        // An LSB without its MSB counts on an MSB of 0.
        if (state.dataMsb < 0)
            state.dataMsb = 0;
        state.dataLsb = std::int16_t(value);
        break;
    default: {
        // Steps the fine value when both bytes are known and otherwise only the MSB, clamped so
        // 127 + 1 stays 127 and 16383 + 1 stays 16383. For example, MSB 0 and LSB 127 stepped by
        // +1 give 128, which is MSB 1 and LSB 0. With no data value yet, only the step is
        // reported.
        const int step = controller == dataIncrement ? 1 : -1;
        reading.step = std::int8_t(step);
        if (state.dataMsb < 0)
            break;
        if (state.dataLsb < 0) {
            state.dataMsb = std::int16_t(std::clamp(state.dataMsb + step, 0, 127));
        } else {
            const int fine = std::clamp(state.dataMsb * 128 + state.dataLsb + step, 0, 16383);
            state.dataMsb = std::int16_t(fine / 128);
            state.dataLsb = std::int16_t(fine % 128);
        }
        break;
    }
    }
    // The width is fine once both bytes are known and coarse with only the MSB; otherwise the
    // reading carries no value.
    if (state.dataMsb >= 0 && state.dataLsb >= 0) {
        reading.width = StreamReading::Width::fine;
        reading.value = std::uint16_t(state.dataMsb * 128 + state.dataLsb);
    } else if (state.dataMsb >= 0) {
        reading.width = StreamReading::Width::coarse;
        reading.value = std::uint16_t(state.dataMsb);
    }
    return reading;
}

StreamReading MidiStreamDecoder::_quarterFrame(QuarterFrames &frames, int data, std::int64_t timeUs)
{
    // Bits 4–6 give the piece number 0–7, and bits 0–3 give its nibble.
    const int piece = data >> 4;
    frames.nibbles[std::size_t(piece)] = std::uint8_t(data & 0x0F);
    // received gains a bit only while pieces arrive in order 0, 1, 2 and so on, so 0xFF means all
    // eight came in sequence since the last piece 0.
    if (piece == 0)
        frames.received = 1;
    else if (frames.lastPiece == piece - 1)
        frames.received = std::uint8_t(frames.received | (1u << piece));
    else
        frames.received = 0; // a gap or a run backwards: wait for the next piece 0
    frames.lastPiece = piece;
    // A timecode completes only at piece 7 after an unbroken run. The next piece 0 starts the
    // count again.
    if (piece != 7 || frames.received != 0xFF)
        return {};

    // Pieces 0–7: frames, seconds, minutes, hours, each as low nibble then high nibble;
    // the last one carries the rate above the hours' top bit.
    const auto &n = frames.nibbles;
    const auto pair = [&n](std::size_t low) { return std::uint8_t(n[low] | (n[low + 1] << 4)); };
    StreamReading reading;
    reading.kind = StreamReading::Kind::timecode;
    // Timecode::fromBytes takes hours (with the rate bits) first, so the pairs are passed in
    // reverse piece order.
    reading.time = Timecode::fromBytes(pair(6), pair(4), pair(2), pair(0));
    _lastTimecode = LastTimecode{reading.time, timeUs};
    return reading;
}
