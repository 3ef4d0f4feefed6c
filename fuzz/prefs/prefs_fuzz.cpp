// The prefs.json reader on arbitrary bytes: it either rejects the text with a
// format error or gives settings that save and load back unchanged.
#include "core/prefs/preferences.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

AppPreferences readBack(const AppPreferences &prefs)
{
    try {
        return AppPreferences::fromJsonString(prefs.toJsonString());
    } catch (const PreferencesFormatError &) {
        // A file we wrote ourselves must always read back.
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    AppPreferences prefs;
    try {
        prefs = AppPreferences::fromJsonString(std::string(reinterpret_cast<const char *>(data), size));
    } catch (const PreferencesFormatError &) {
        return 0;
    }
    (void)prefs.clampedScale();
    const AppPreferences saved = readBack(prefs);
    if (!(saved == prefs))
        std::abort();
    return 0;
}
