/*
 * Fills the widgets of a generated form: the constructor sets the pictures, and setParameters
 * later supplies the texts, replacing earlier ones if called again.
 */
#include "AboutDialog.h"

#include <QIcon>

#include "qmrkPaths.h"

AboutDialog::AboutDialog(QWidget* parent, const QString& picturePath)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    back->setPixmap(QPixmap(qmrkResourcesPath() + "/libqmrkFramework/background.png"));
    const QPixmap picture(picturePath);
    label->setPixmap(picture);
    setWindowIcon(QIcon(picture));
}

void AboutDialog::setParameters(const QString& vendor, const QString& product, const QString& version,
                                const QString& build, const QString& profilerVersion, const QString& copyright)
{
    label_2->setText(vendor + " " + product);
    QString text = tr("Version") + ": " + version + ", build " + build + "\n";
    if (!profilerVersion.isEmpty()) text += tr("Profiler version: ") + profilerVersion;
    label_3->setText(text);
    label_3->setTextFormat(Qt::PlainText);
    // The copyright may hold markup such as line breaks.
    label_4->setTextFormat(Qt::RichText);
    label_4->setText(copyright);
}
