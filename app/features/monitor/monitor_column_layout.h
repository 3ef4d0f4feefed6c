#pragma once
// Where each column of the event table sits in a row of a given width: the
// header row and the table place their cells from the same layout, so they
// always line up. Sizes are logical pixels.
#include "features/monitor/monitor_columns.h"
#include "features/monitor/monitor_event_model.h"

#include <array>

struct MonitorColumnLayout {
    struct Cell {
        bool visible = false;
        double x = 0;            // where the column's section starts
        double sectionWidth = 0; // the whole section: margins and gaps included
        double contentX = 0;     // where the content starts, from the section's left edge
        double contentWidth = 0;
    };
    std::array<Cell, MonitorEventModel::columnCount_> cells;

    // Lays out the visible columns of `visible` in display order across `width`.
    // `kindWanted` is how wide the type column would show its widest label
    // whole: while the column keeps its initial width, it grows towards that
    // out of what the details have beyond their reserve (the optional columns
    // were chosen with the initial width, so none of them gives way).
    static MonitorColumnLayout compute(double width, const ColumnSet &visible, const ColumnWidths &widths,
                                       double fontSize, double kindWanted = 0);
    const Cell &operator[](int column) const { return cells[std::size_t(column)]; }
};
