#pragma once
// The two app icons the screens show: Tonoscope's own and the companion app
// Chordnest's, drawn from the program's resources with rounded corners.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace PromoImages {
inline const QString tonoscope = QStringLiteral(":/tonoscope/assets/promo/tonoscope.png");
inline const QString chordnest = QStringLiteral(":/tonoscope/assets/promo/chordnest.png");

// Tonoscope's icon for window frames and task bars.
QIcon appIcon();
} // namespace PromoImages

// An image of a fixed logical size with rounded corners, following the UI scale.
class RoundedImage : public QWidget
{
    Q_OBJECT
public:
    RoundedImage(const QString &path, double logicalSize, double logicalRadius, QWidget *parent = nullptr);

    // True when the image could not be loaded; it then draws nothing.
    bool isNull() const { return _image.isNull(); }
    double logicalSize() const { return _size; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The image at `logicalSize`, clipped to rounded corners, for painting elsewhere.
    static QPixmap rounded(const QPixmap &image, int side, qreal radius, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _restyle();

    QPixmap _image;
    double _size;
    double _radius;
};
