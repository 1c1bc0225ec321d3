/*
 * Serves list rows as finished images: Use sets the look and must come before Row, which returns
 * the cached image or has Draw make one.
 */
#include "rowimagecache.h"

#include <QPainter>

void RowImageCache::Use(const Look &look)
{
    if (look == look_) return;
    images_.clear();
    look_ = look;
}

QImage RowImageCache::Row(const QString &text)
{
    if (const QImage *image = images_.object(text)) return *image;
    QImage image = Draw(text);
    // The cache deletes what it evicts, so it owns a separate QImage object.
    images_.insert(text, new QImage(image));
    return image;
}

QImage RowImageCache::Draw(const QString &text) const
{
    QImage image(look_.cell * look_.pixelRatio, look_.format);
    image.setDevicePixelRatio(look_.pixelRatio);
    // The resolution fonts given in points are sized for, as on screen.
    const int dotsPerMeter = qRound(look_.dotsPerInch / 0.0254);
    // At 96 dots per inch, 96 / 0.0254 gives 3780 after rounding.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(look_.background);
    QPainter painter(&image);
    painter.setFont(look_.font);
    painter.setPen(look_.text);
    painter.setLayoutDirection(look_.direction);
    painter.drawText(QRect(QPoint(0, 0), look_.cell).adjusted(look_.margin, 0, 0, 0), look_.flags,
                     text);
    return image;
}
