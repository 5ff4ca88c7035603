// The loupe of the colour picker ("CppZoomedArea" in module "CppZoomedArea" 1.0): blows a small
// piece of the chart image up to solid blocks, marks where the centre pixel lies and publishes
// the picked colour and its three values as texts for the picker's read-out.
//
// The controller feeds it on the GUI thread (setPixels); it registers itself as the controller's
// loupe through vx_ChartItemHostIF and withdraws that registration when it goes.
#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QString>
#include <QVector>

class CppZoomedArea : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int pixelSize READ pixelSize NOTIFY signalPixelChanged)
    Q_PROPERTY(QString pixelColor MEMBER m_colorText NOTIFY signalPixelChanged)
    Q_PROPERTY(int sampleWidth READ sampleWidth NOTIFY signalPixelChanged)
    Q_PROPERTY(int sampleHeight READ sampleHeight NOTIFY signalPixelChanged)
    Q_PROPERTY(int centerPixelx MEMBER m_centerX NOTIFY signalPixelChanged)
    Q_PROPERTY(int centerPixely MEMBER m_centerY NOTIFY signalPixelChanged)
    Q_PROPERTY(QString pixelRed MEMBER m_redText NOTIFY signalPixelChanged)
    Q_PROPERTY(QString pixelGreen MEMBER m_greenText NOTIFY signalPixelChanged)
    Q_PROPERTY(QString pixelBlue MEMBER m_blueText NOTIFY signalPixelChanged)

public:
    explicit CppZoomedArea(QQuickItem* parent = nullptr);
    ~CppZoomedArea() override;
    CppZoomedArea(const CppZoomedArea&) = delete;
    CppZoomedArea& operator=(const CppZoomedArea&) = delete;

    int pixelSize() const { return m_pixelSize; }
    int sampleWidth() const { return m_pixelSize * m_sampleColumns; }
    int sampleHeight() const { return m_pixelSize * m_sampleRows; }
    // The size of the piece of the chart image the loupe accepts.
    QSize sampleSize() const { return QSize(m_sampleColumns, m_sampleRows); }
    const QImage& magnifiedImage() const { return m_magnified; }

    // The piece around the picker point, the values shown as percentages and the values (0 to 1)
    // that make the colour text; recomputes the loupe and asks for a repaint.
    void setPixels(const QImage& piece, const QVector<double>& textValues, const QVector<double>& colourValues);
    // A piece that is not exactly the sample size changes nothing.
    void updateImage();
    void paint(QPainter* painter) override;

signals:
    void signalPixelChanged();

private:
    QImage m_magnified;
    int m_pixelSize = 8;
    int m_sampleColumns = 32;
    int m_sampleRows = 32;
    QString m_colorText;
    int m_centerX = 0;
    int m_centerY = 0;
    QString m_redText;
    QString m_greenText;
    QString m_blueText;
    QImage m_source;
    QVector<double> m_textValues;
    QVector<double> m_colourValues;
};
