// Camera names: the key of a camera's film-curve file, the first part of a default profile name
// and the camera named in a profile.

#include "vx_Job.h"

#include "vx_FileName.h"

#include <QRegularExpression>

namespace {

// The Hasselblad H4D and H5D come as 50 and 60 megapixel backs under one model name; the
// shorter side of the unreduced image tells them apart.
void addHasselbladSize(QString& name, const QSize& size)
{
    if (name == QLatin1String("Hasselblad H4D") || name == QLatin1String("Hasselblad H5D"))
        name += qMin(size.width(), size.height()) < 6500 ? QLatin1String("-50") : QLatin1String("-60");
}

struct Replacement
{
    const char* find;
    const char* replace;
};

void replaceAll(QString& name, std::initializer_list<Replacement> table)
{
    for (const Replacement& r : table)
        name.replace(QLatin1String(r.find), QLatin1String(r.replace));
}

} // namespace

QString vx_Job::cameraName(const QString& make, const QString& model, const QSize& size, bool dcp)
{
    QString name;
    if (!make.isEmpty() && !model.startsWith(make))
        name = make;
    if (!model.isEmpty()) {
        if (!name.isEmpty())
            name += QLatin1Char(' ');
        name += model;
    }
    addHasselbladSize(name, size);
    // Several back versions of a Leaf model differ only in what follows these names.
    for (const char* family : {"Leaf AFi-II 7", "Leaf Aptus-II 10R"})
        if (name.startsWith(QLatin1String(family)))
            name = QLatin1String(family);

    static const QRegularExpression reserved(QStringLiteral("[\\\\/:*?\"<>|]"));
    name.replace(reserved, QStringLiteral("_"));
    // One camera, one name: the forms makers write into their files, in this order.
    replaceAll(name, {{"NIKON CORPORATION NIKON", "Nikon"},
                      {"Leica Camera AG LEICA", "Leica"},
                      {"M (Typ 240)", "M240"},
                      {"Sinar eShutter_ Sinarback", "Sinarback"},
                      {"SONY", "Sony"},
                      {"Fujifilm X100", "Fujifilm FinePix X100"}});

    if (!dcp) {
        replaceAll(name, {{"Sony NEX-", "Sony NEX"}, {"ILCE-", "A"}, {"ILCA-", "A"}});
        // Canon generations; "Mark IV" and "Mark III" before "Mark II", which they contain.
        if (name.startsWith(QLatin1String("Canon EOS-1D")))
            replaceAll(name, {{"Canon EOS-1D", "CanonEOS1D"},
                              {"Mark IV", "Mk4"},
                              {"Mark III", "MKIII"},
                              {"Mark II", "MKII"}});
        else if (name.startsWith(QLatin1String("Canon EOS")))
            replaceAll(name, {{"Mark IV", "Mk4"}, {"Mark III", "Mk3"}, {"Mark II", "Mk2"}});
        else if (name.startsWith(QLatin1String("Canon PowerShot")))
            replaceAll(name, {{"Canon PowerShot", "Canon"}, {"Mark II", "mkII"}});
    }
    // The name becomes part of file names: no control character, no hidden file. No camera
    // stays no name.
    return name.isEmpty() ? name : vx_safeFileName(name);
}

QString vx_Job::cameraNameOf(int index) const
{
    if (index < 0 || index >= mChartImages.size())
        return QString();
    const Image& image = mChartImages[index];
    return cameraName(image.cameraMake(), image.cameraModel(), image.imageOrgSize(), mIsDcpOutput);
}

QString vx_Job::cameraName() const { return cameraNameOf(mCurrentTarget); }

QString vx_Job::cameraUniqueName() const
{
    QString name = mChartImages[mCurrentTarget].uniqueModel();
    if (name.isEmpty())
        return cameraName();
    addHasselbladSize(name, imageOrgSize());
    return name;
}
