#pragma once
// One setting in a form: a label (with an optional description) and its
// control. Wide rows put the control beside the label; rows narrower than
// stackWidth put it under the label so neither gets squeezed.
#include <QWidget>

#include <optional>

class ThemedLabel;

class FormRow : public QWidget {
    Q_OBJECT
public:
    // Logical widths.
    static constexpr double stackWidth = 460;
    static constexpr double minHeight = 44;

    // Without a label width the label column takes the free width and the
    // control keeps its natural size; with one the label column is exactly
    // that wide and the control takes the rest (or, stacked, the full width).
    FormRow(const QString &label, QWidget *control, const QString &description = QString(),
            std::optional<double> labelWidth = std::nullopt, QWidget *parent = nullptr);

    bool isStacked() const;
    QWidget *control() const { return _control; }
    ThemedLabel *label() const { return _label; }
    ThemedLabel *description() const { return _description; }
    QWidget *labelColumn() const { return _labelColumn; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Geometry {
        QRect labelColumn;
        QRect control;
        int height;
    };
    Geometry layoutFor(int width) const;
    QSize controlSize(int availableWidth, bool stretched) const;
    void restyle();

    ThemedLabel *_label;
    ThemedLabel *_description = nullptr;
    QWidget *_labelColumn;
    QWidget *_control;
    std::optional<double> _labelWidth;
};
