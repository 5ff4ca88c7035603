// Build-time tool: renders pictures from their SVG sources into PNG (or, by the name, JPEG) files.
// Usage: vx_render_pictures <in.svg> <out.png> [<in.svg> <out.png> ...]
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.size() % 2 != 0) {
        std::fprintf(stderr, "usage: vx_render_pictures <in.svg> <out.png> ...\n");
        return 2;
    }
    for (int i = 0; i < args.size(); i += 2) {
        QSvgRenderer svg(args[i]);
        if (!svg.isValid()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args[i]));
            return 1;
        }
        // A JPEG has no transparency: its pictures stand on white.
        const bool opaque = QFileInfo(args[i + 1]).suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0;
        QImage image(svg.defaultSize(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        image.fill(opaque ? Qt::white : Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        QDir().mkpath(QFileInfo(args[i + 1]).absolutePath());
        if (!image.save(args[i + 1])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args[i + 1]));
            return 1;
        }
    }
    return 0;
}
