#pragma once
// JSON text in the layout of Tonoscope's files, with numbers that read back
// exactly: nlohmann's own writer prints some doubles with more digits than
// needed, so this one formats floating-point numbers itself.
#include <QString>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// Pretty-printed with `indent` spaces per level, every member and element on
// a line of its own, "key": value, [] and {} when empty; no final line feed.
// Non-finite numbers become null.
std::string encodeJsonText(const nlohmann::ordered_json &value, int indent);
// The same layout for a value nested `depth` levels deep: its inner lines are
// indented for that depth, so a writer can emit a document piece by piece.
void appendJsonText(std::string &out, const nlohmann::ordered_json &value, int indent, int depth);

// A string in quotes, escaped as JSON requires; other bytes as they are.
void appendJsonString(std::string &out, std::string_view text);

// The shortest text that reads back to the same double, always with a fraction
// or an exponent: 0.0, 20.5, 1e+21, 1.5e-7.
void appendJsonDouble(std::string &out, double value);

// The same digits as a QString for log lines ("1.0", "1.25", "0.30000000000000004");
// "nan", "inf" and "-inf" for the non-finite values.
QString formatDecimal(double value);
