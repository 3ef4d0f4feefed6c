#include "features/monitor/monitor_column_layout.h"

#include <algorithm>

MonitorColumnLayout MonitorColumnLayout::compute(double width, const ColumnSet &visible, const ColumnWidths &widths,
                                                 double fontSize, double kindWanted)
{
    const double kind = widths.layoutWidth(ColumnKey::kind);
    if (kindWanted > kind && widths.isInitial(ColumnKey::kind)) {
        const MonitorColumnLayout plain = compute(width, visible, widths, fontSize);
        const double spare = plain[MonitorEventModel::details].contentWidth - detailsReserve;
        if (spare > 0) {
            ColumnWidths grown = widths;
            grown.set(ColumnKey::kind, kind + std::min(kindWanted - kind, spare));
            return compute(width, visible, grown, fontSize);
        }
    }

    using Model = MonitorEventModel;
    MonitorColumnLayout layout;
    double x = 0;
    bool first = true;
    // A fixed column: its content, then the gap after it; the first one also
    // holds the row's left margin.
    auto place = [&](int column, double contentWidth) {
        Cell &cell = layout.cells[std::size_t(column)];
        const double lead = first ? rowMarginLeft : 0;
        cell = Cell{true, x, lead + contentWidth + cellGap, lead, contentWidth};
        x += cell.sectionWidth;
        first = false;
    };
    if (visible.contains(ColumnKey::time))
        place(Model::time, widths.layoutWidth(ColumnKey::time));
    if (visible.contains(ColumnKey::delta))
        place(Model::delta, widths.layoutWidth(ColumnKey::delta));
    if (visible.contains(ColumnKey::seq))
        place(Model::seq, widths.layoutWidth(ColumnKey::seq));
    place(Model::channel, channelWidth(fontSize));
    place(Model::kind, widths.layoutWidth(ColumnKey::kind));
    if (visible.contains(ColumnKey::source))
        place(Model::source, widths.layoutWidth(ColumnKey::source));
    if (visible.contains(ColumnKey::dest))
        place(Model::dest, widths.layoutWidth(ColumnKey::dest));

    const bool hex = visible.contains(ColumnKey::hex);
    const double hexSection = hex ? cellGap + widths.layoutWidth(ColumnKey::hex) + rowMarginRight : 0;
    const double detailsSection = std::max(0.0, width - x - hexSection);
    layout.cells[Model::details] =
        Cell{true, x, detailsSection, 0, std::max(0.0, detailsSection - (hex ? 0 : rowMarginRight))};
    x += detailsSection;
    if (hex)
        layout.cells[Model::hex] = Cell{true, x, hexSection, cellGap, widths.layoutWidth(ColumnKey::hex)};
    return layout;
}
