#include "features/monitor/event_labels.h"

#include "core/midi/midi_display.h"
#include "core/midi/midi_kind.h"

#include <QFontMetricsF>
#include <QHash>

#include <array>
#include <cmath>
#include <cstdint>

const QStringList &knownEventLabels()
{
    static const QStringList labels = [] {
        QStringList all;
        for (int status = 0x80; status <= 0xFF; ++status) {
            const std::array<std::uint8_t, 3> bytes{std::uint8_t(status), 0, 0};
            for (std::size_t length = 1; length <= bytes.size(); ++length) {
                const std::span<const std::uint8_t> raw(bytes.data(), length);
                const std::string_view kind = kindOfMessage(raw).kind;
                all.append(eventLabel(QString::fromLatin1(kind.data(), qsizetype(kind.size())), raw));
            }
        }
        all.removeDuplicates();
        return all;
    }();
    return labels;
}

int widestEventLabel(const QFont &font)
{
    // Asked at every layout of the histogram, which live counts redo many
    // times a second; a font's answer never changes. UI thread only.
    static QHash<QString, int> widestByFont;
    const QString key = font.key();
    if (const auto known = widestByFont.constFind(key); known != widestByFont.cend())
        return *known;
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString &label : knownEventLabels())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return *widestByFont.insert(key, int(std::ceil(widest)));
}
