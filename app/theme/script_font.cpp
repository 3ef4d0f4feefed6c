#include "script_font.h"

#include <QFontDatabase>

#if defined(TONOSCOPE_HAS_FONTCONFIG)
#include <fontconfig/fontconfig.h>

#include <memory>
#endif

namespace {

struct ScriptLanguage {
    const char *language;       // our language code
    const char *fontconfigLang; // the language fontconfig knows the script by
    const char *macFamily;      // the face macOS ships for it
};

// Chinese here is Simplified Chinese (mainland), as the catalogue is.
constexpr ScriptLanguage scriptLanguages[] = {
    {"ja", "ja", "Hiragino Sans"},
    {"ko", "ko", "Apple SD Gothic Neo"},
    {"zh", "zh-cn", "PingFang SC"},
};

const ScriptLanguage *scriptLanguage(QStringView language)
{
    for (const ScriptLanguage &entry : scriptLanguages) {
        if (language == QLatin1StringView(entry.language))
            return &entry;
    }
    return nullptr;
}

#if defined(TONOSCOPE_HAS_FONTCONFIG)
struct PatternDeleter {
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The family fontconfig matches to "sans-serif:lang=…", provided the match
// really covers the language: without any such font installed fontconfig
// still answers, with a Latin face.
QString fontconfigFamily(const char *lang)
{
    const QByteArray query = QByteArrayLiteral("sans-serif:lang=") + lang;
    const Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8 *>(query.constData())));
    if (!pattern)
        return {};
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch)
        return {};
    FcLangSet *languages = nullptr;
    FcChar8 *family = nullptr;
    if (FcPatternGetLangSet(match.get(), FC_LANG, 0, &languages) != FcResultMatch ||
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8 *>(lang)) != FcLangEqual ||
        FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(family));
}
#endif

QString lookUp(const ScriptLanguage &entry)
{
#if defined(TONOSCOPE_HAS_FONTCONFIG)
    return fontconfigFamily(entry.fontconfigLang);
#else
    const QString family = QString::fromLatin1(entry.macFamily);
    return QFontDatabase::hasFamily(family) ? family : QString();
#endif
}

} // namespace

QString scriptFontFamily(QStringView language)
{
    const ScriptLanguage *entry = scriptLanguage(language);
    return entry ? lookUp(*entry) : QString();
}
