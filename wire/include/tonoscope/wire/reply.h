#pragma once
// Reply messages: one action byte, then the payload. The engine builds them with
// these helpers; the app splits them with splitReply before decoding the payload.
#include "tonoscope/wire/codec_error.h"
#include "tonoscope/wire/function_ids.h"
#include "tonoscope/wire/reader.h"
#include "tonoscope/wire/writer.h"

#include <span>
#include <string_view>
#include <vector>

namespace tonoscope::wire {

inline Writer beginReply(ReplyAction action)
{
    Writer w;
    w.writeU8(static_cast<std::uint8_t>(action));
    return w;
}

inline std::vector<std::uint8_t> textReply(ReplyAction action, std::string_view text)
{
    Writer w = beginReply(action);
    w.writeText(text);
    return w.take();
}

struct SplitReply {
    std::uint8_t action = 0;
    std::span<const std::uint8_t> payload;
};

inline SplitReply splitReply(std::span<const std::uint8_t> reply)
{
    if (reply.empty())
        throw DecodeError("empty reply: no action byte");
    return {reply[0], reply.subspan(1)};
}

} // namespace tonoscope::wire
